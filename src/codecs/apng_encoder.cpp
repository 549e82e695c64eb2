// Animated PNG: acTL, then per frame an fcTL and its image data (IDAT for the first, fdAT after).

#include "apng_encoder.h"

#include "encoding_stage.h"
#include "image/core_errors.h"
#include "image/strip_rows.h"
#include "jobs/stoppable_thread.h"
#include "png_encoder.h"
#include "png_file_writer.h"

#include <QThread>

#include <algorithm>
#include <atomic>

namespace sprite {
namespace {

QByteArray u16(int value)
{
    const char bytes[] = {static_cast<char>(value >> 8), static_cast<char>(value)};
    return QByteArray(bytes, 2);
}

// fcTL: where and how long a frame shows; the whole canvas, replaced whole.
QByteArray frame_control(std::uint32_t sequence, int width, int height, const FrameTiming& timing)
{
    QByteArray data;
    data.append(PngFileWriter::big_endian(sequence));
    data.append(PngFileWriter::big_endian(static_cast<std::uint32_t>(width)));
    data.append(PngFileWriter::big_endian(static_cast<std::uint32_t>(height)));
    data.append(PngFileWriter::big_endian(0)); // x offset
    data.append(PngFileWriter::big_endian(0)); // y offset
    data.append(u16(timing.apng_delay_numerator()));
    data.append(u16(timing.apng_delay_denominator()));
    data.append('\0'); // dispose: none, the next frame covers all
    data.append('\0'); // blend: source, the frame's own alpha replaces
    return data;
}

} // namespace

ApngEncoder::ApngEncoder(int threads) : threads_(threads > 0 ? threads : std::max(1, QThread::idealThreadCount())) { }

QByteArray ApngEncoder::encode(
    const FrameList& frames, const FrameTiming& timing, const PngChunkList& colour, JobMonitor* monitor) const
{
    if (frames.empty())
        throw ConversionError("an animation needs at least one frame", ErrorKind::no_frames);
    const QSize size = frames.front().size();
    for (const QImage& frame : frames)
        if (frame.size() != size)
            throw ConversionError("the animation's frames differ in size");

    // Each frame deflated on its own, several frames at once.
    std::vector<std::vector<QByteArray>> data(frames.size());
    std::atomic<qint64> done{0};
    for_each_index_in_parallel(frames.size(), threads_, [&](size_t i) {
        checkpoint(monitor, kEncodingStage, done++, static_cast<qint64>(frames.size()));
        data[i] = PngEncoder(1).image_data(StripRows(FrameList{frames[i]}));
    });

    qsizetype expected = 8 + 25 + 20 + 12 + PngFileWriter::size_of(colour);
    for (const std::vector<QByteArray>& frame : data) {
        const qsizetype bytes = PngFileWriter::size_of(frame);
        expected += 26 + PngFileWriter::kChunkFrame + bytes
            + (bytes / PngFileWriter::kLargestIdat + 1) * (PngFileWriter::kChunkFrame + 4);
    }
    PngFileWriter file(expected);
    file.put_header(size.width(), size.height());
    file.put_chunks(colour);
    QByteArray control;
    control.append(PngFileWriter::big_endian(static_cast<std::uint32_t>(frames.size())));
    control.append(PngFileWriter::big_endian(timing.loop() ? 0 : 1)); // plays: 0 is forever
    file.put_chunk("acTL", control);
    std::uint32_t sequence = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        file.put_chunk("fcTL", frame_control(sequence++, size.width(), size.height(), timing));
        if (i == 0)
            file.put_image_data(data[i]);
        else
            file.put_frame_data(data[i], sequence);
    }
    file.put_end();
    return file.take();
}

} // namespace sprite
