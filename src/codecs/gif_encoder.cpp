// Animated GIF through giflib, with our own palette.

#include "gif_encoder.h"

#include "encoding_stage.h"
#include "image/core_errors.h"
#include "jobs/stoppable_thread.h"
#include "palette_quantizer.h"

#include <gif_lib.h>

#include <QThread>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace sprite {
namespace {

// giflib calls this for each piece of output. UserData is the pointer given to EGifOpen, so that
// must be a QByteArray; returning the full length tells giflib that nothing was left unwritten.
int append_to(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

[[noreturn]] void fail(const char* what, int code)
{
    throw ConversionError(QStringLiteral("the GIF could not be written: %1 (%2)")
                              .arg(QLatin1String(what), QString::fromUtf8(GifErrorString(code)))
                              .toStdString(),
        ErrorKind::write_failed);
}

} // namespace

// A GIF stores each side in 16 bits, so a larger frame has to be refused before its size reaches
// giflib.
void GifEncoder::check_frame_size(QSize size)
{
    if (size.width() > kLargestSide || size.height() > kLargestSide)
        throw ConversionError(QStringLiteral("frames of %1 x %2 pixels are larger than a GIF holds (%3 a side)")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(kLargestSide)
                                  .toStdString(),
            ErrorKind::strip_too_large);
}

// Runs write and turns a failed allocation into a ConversionError; errors that write throws itself
// pass through unchanged.
QByteArray GifEncoder::encode(const FrameList& frames, const FrameTiming& timing, bool dither, JobMonitor* monitor)
{
    try {
        return write(frames, timing, dither, monitor);
    } catch (const std::bad_alloc&) {
        throw ConversionError("not enough memory to write the GIF", ErrorKind::out_of_memory);
    }
}

QByteArray GifEncoder::write(const FrameList& frames, const FrameTiming& timing, bool dither, JobMonitor* monitor)
{
    if (frames.empty())
        throw ConversionError("an animation needs at least one frame", ErrorKind::no_frames);
    const QSize size = frames.front().size();
    check_frame_size(size);
    for (const QImage& frame : frames)
        if (frame.size() != size)
            throw ConversionError("the animation's frames differ in size");

    // Ten frames make 21 steps: 0 and 1 are reported around the palette, 1 to 10 while indexing
    // and 11 to 20 while writing, each counting the work already finished.
    const qint64 steps = 2 * static_cast<qint64>(frames.size()) + 1; // the palette, then each frame indexed and written
    checkpoint(monitor, kEncodingStage, 0, steps);
    const PaletteQuantizer palette(frames, dither);
    checkpoint(monitor, kEncodingStage, 1, steps);
    // Entries past the palette's own colours stay black, because giflib wants a power of two as
    // the map's size.
    std::array<GifColorType, 256> table{};
    for (int i = 0; i < palette.colours().size(); ++i)
        table[static_cast<size_t>(i)] = {static_cast<GifByteType>(qRed(palette.colours()[i])),
            static_cast<GifByteType>(qGreen(palette.colours()[i])),
            static_cast<GifByteType>(qBlue(palette.colours()[i]))};
    // giflib copies the map into the file's own state, so this one stays ours to free, also when a
    // later step throws.
    const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(256, table.data()), GifFreeMapObject);
    if (!map)
        throw ConversionError("not enough memory for the GIF's palette", ErrorKind::out_of_memory);

    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, append_to, &error);
    if (!gif)
        fail("opening", error);
    // Closed on every way out; its own error only counts on the good one.
    struct Closer {
        // A reference, so clearing the local pointer below also disarms this closer. It is
        // declared after `out` and so runs first, while the buffer giflib still writes to exists.
        GifFileType*& gif;
        ~Closer()
        {
            if (gif)
                EGifCloseFile(gif, nullptr);
        }
    } closer{gif};
    // Extension blocks need GIF89a, and the version goes out with the screen descriptor, so it is
    // set before that.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, size.width(), size.height(), 8, palette.transparent_index(), map.get()) == GIF_ERROR)
        fail("the screen", gif->Error);
    // Without this block a viewer plays the animation once.
    if (timing.loop()) {
        const GifByteType repeat[] = {1, 0, 0}; // 0: forever
        if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
            || EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR
            || EGifPutExtensionBlock(gif, 3, repeat) == GIF_ERROR || EGifPutExtensionTrailer(gif) == GIF_ERROR)
            fail("the loop", gif->Error);
    }
    GraphicsControlBlock control{};
    // Clears each frame's area before the next, or the old frame would show through the new one's
    // transparent pixels.
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = timing.gif_delay_centiseconds();
    control.TransparentColor = palette.transparent_index();
    GifByteType extension[4];
    const size_t extension_length = EGifGCBToExtension(&control, extension);
    // The frames in the palette's indices, several at once; the library then
    // compresses them one after the other.
    std::vector<std::vector<std::uint8_t>> indexed(frames.size());
    std::atomic<qint64> done{1};
    // Each call writes only its own element of a vector sized beforehand, so no lock is needed;
    // only the step count is shared, hence atomic.
    for_each_index_in_parallel(frames.size(), QThread::idealThreadCount(), [&](size_t i) {
        checkpoint(monitor, kEncodingStage, done++, steps);
        indexed[i] = palette.indices(frames[i]);
    });
    for (std::vector<std::uint8_t>& pixels : indexed) {
        checkpoint(monitor, kEncodingStage, done++, steps);
        // The control block applies to the image that follows it, so it is repeated before each
        // one. The null colour map makes the frame use the global palette.
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_length), extension) == GIF_ERROR
            || EGifPutImageDesc(gif, 0, 0, size.width(), size.height(), false, nullptr) == GIF_ERROR)
            fail("a frame", gif->Error);
        for (int y = 0; y < size.height(); ++y)
            if (EGifPutLine(gif, pixels.data() + static_cast<size_t>(y) * size.width(), size.width()) == GIF_ERROR)
                fail("a frame's pixels", gif->Error);
        // Frees each frame's indices once written, as the output grows.
        pixels = {};
    }
    GifFileType* closing = gif;
    // EGifCloseFile frees the handle even when it fails, so the closer must no longer see it. The
    // error then comes from `error`, not from the handle.
    gif = nullptr;
    if (EGifCloseFile(closing, &error) == GIF_ERROR)
        fail("its end", error);
    return out;
}

} // namespace sprite
