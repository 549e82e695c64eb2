// The table of output kinds: names, filters, checks and writers.

#include "output_kind.h"

#include "codecs/apng_encoder.h"
#include "codecs/gif_encoder.h"
#include "codecs/image_file_writer.h"
#include "conversion/sprite_logic.h"
#include "frame_data.h"
#include "image/core_errors.h"
#include "image/strip_rows.h"
#include "sprite_frames_resource.h"
#include "strip_naming.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace sprite {
namespace {

QByteArray encode_strip(const ExportSource& source, const QString& path, const QString&)
{
    const StripLayout layout(
        source.frames.empty() ? QSize() : source.frames.front().size(), int(source.frames.size()), source.layout);
    // A PNG strip is encoded straight from the frames, often views of the
    // decoded sheet: the strip itself is never assembled.
    if (source.strip_format == "png")
        return encode_png(StripRows(source.frames, layout), path, source.encoder_threads, source.origin.notes().colour);
    if (!layout.plain())
        return encode_image(StripRows(source.frames, layout).image(), source.strip_format, path);
    return encode_image(SpriteLogic::lay_out_strip(source.frames), source.strip_format, path);
}

// The frame data of `source`, naming the strip relative to `path`'s folder.
FrameData frame_data_of(const ExportSource& source, const QString& path, const QString& strip_path)
{
    const QString image = QFileInfo(path).absoluteDir().relativeFilePath(QFileInfo(strip_path).absoluteFilePath());
    return FrameData::of(source.origin, file_stem(source.sheet), image, source.timing, source.row_tags, source.layout);
}

QByteArray encode_frame_data(const ExportSource& source, const QString& path, const QString& strip_path)
{
    return QByteArray::fromStdString(frame_data_of(source, path, strip_path).json());
}

QByteArray encode_godot_frames(const ExportSource& source, const QString& path, const QString& strip_path)
{
    return QByteArray::fromStdString(
        SpriteFramesResource::text(frame_data_of(source, path, strip_path), source.timing));
}

QByteArray encode_apng(const ExportSource& source, const QString&, const QString&)
{
    return ApngEncoder(source.encoder_threads)
        .encode(source.frames, source.timing, source.origin.notes().colour, source.monitor);
}

QByteArray encode_gif(const ExportSource& source, const QString&, const QString&)
{
    return GifEncoder::encode(source.frames, source.timing, source.dither, source.monitor);
}

qint64 pixels_of(qint64 count, QSize frame)
{
    return count * frame.width() * frame.height();
}

qint64 strip_working_bytes(qint64, QSize)
{
    return 0; // counted as the strip itself
}

// A few hundred bytes of text a frame.
qint64 frame_data_working_bytes(qint64 count, QSize)
{
    return count * 1024 + (qint64{1} << 20);
}

// Every frame deflated before the file is laid out, at worst as large as its
// pixels; each piece is let go as the file takes it.
qint64 apng_working_bytes(qint64 count, QSize frame)
{
    return 4 * pixels_of(count, frame) + (qint64{16} << 20);
}

// Every frame as palette indices at once, the file growing to about as much
// again (twice while it is moved), each thread's frame in 32 bits, and the
// quantizer's tables.
qint64 gif_working_bytes(qint64 count, QSize frame)
{
    const qint64 one_frame = qint64{frame.width()} * frame.height();
    return 3 * pixels_of(count, frame) + QThread::idealThreadCount() * one_frame * 4 + (qint64{32} << 20);
}

} // namespace

const std::vector<OutputKind>& output_kinds()
{
    static const std::vector<OutputKind> kinds{
        {OutputId::strip, "strip", "PNG strip + JSON", "png", false, "_strip.png", OutputId::strip, nullptr, nullptr,
            strip_working_bytes, encode_strip},
        {OutputId::frame_data, "frame data", nullptr, "json", false, ".json", OutputId::strip, "json", nullptr,
            frame_data_working_bytes, encode_frame_data},
        {OutputId::godot_frames, "Godot resource", "Godot SpriteFrames", "tres", true, ".tres", OutputId::strip,
            "godot", nullptr, frame_data_working_bytes, encode_godot_frames},
        {OutputId::animated_png, "animated PNG", "Animated PNG", "png", false, "_anim.png", OutputId::animated_png,
            "apng", nullptr, apng_working_bytes, encode_apng},
        {OutputId::gif, "GIF", "GIF", "gif", true, "_anim.gif", OutputId::gif, "gif", GifEncoder::check_frame_size,
            gif_working_bytes, encode_gif},
    };
    return kinds;
}

const OutputKind& output_kind(OutputId id)
{
    for (const OutputKind& kind : output_kinds())
        if (kind.id == id)
            return kind;
    throw std::logic_error("an output kind missing from the table");
}

QString save_as_filter(const OutputKind& kind)
{
    return QStringLiteral("%1 (*.%2)").arg(QLatin1String(kind.save_as_label), QLatin1String(kind.extension));
}

QString default_output_path(const OutputKind& kind, const QString& sheet, const QString& with_path)
{
    const QString suffix = QLatin1String(kind.default_suffix);
    if (kind.comes_with != kind.id)
        return with_suffix(
            with_path.isEmpty() ? default_output_path(output_kind(kind.comes_with), sheet) : with_path, suffix);
    return with_suffix(sheet, suffix);
}

std::vector<std::pair<OutputId, QString>> save_as_outputs(const OutputKind& kind, const QString& path)
{
    std::vector<std::pair<OutputId, QString>> outputs;
    if (kind.comes_with != kind.id) {
        const OutputKind& with = output_kind(kind.comes_with);
        outputs.emplace_back(with.id, with_suffix(path, u'.' + QLatin1String(with.extension)));
    }
    outputs.emplace_back(kind.id, path);
    for (const OutputKind& other : output_kinds())
        if (other.id != kind.id && other.comes_with == kind.id && !other.save_as_label)
            outputs.emplace_back(other.id, default_output_path(other, QString(), path));
    return outputs;
}

} // namespace sprite
