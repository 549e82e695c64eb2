// Image bytes of any kind, with the options drawn from the input's first
// bytes, through the whole conversion: decoding under the memory limit,
// cutting, transparency, trim, resize, the strip and its PNG, encoded both
// from the strip and straight from the frames.

#include "conversion_choices.h"
#include "pixel_checks.h"

#include "conversion/conversion_errors.h"
#include "conversion/png_encoder.h"
#include "conversion/sprite_logic.h"
#include "conversion/strip_rows.h"

#include <QFile>

using namespace sprite;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silence_qt_messages();
    // Small enough that no input makes a run slow (a megapixel sheet), large
    // enough for every code path.
    SpriteLogic::set_memory_limit(qint64{8} << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const fuzz::ConversionChoices c(input, 16, 64);

    const QString path = fuzz::scratch_folder().filePath(QStringLiteral("sheet"));
    {
        QFile sheet(path);
        if (!sheet.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        sheet.write(input.rest());
    }
    FrameList frames;
    try {
        frames = SpriteLogic::prepare_frames(path, c.rows, c.cols, c.resize, c.trim, c.transparency);
    } catch (const InputError&) {
        return 0;
    } catch (const ConversionError&) {
        return 0;
    }
    // From here on nothing may fail: the conversion was accepted.
    FUZZ_CHECK(frames.size() == static_cast<size_t>(c.rows * c.cols));
    const QSize frame = frames.front().size();
    if (c.resize)
        FUZZ_CHECK(frame == *c.resize);
    const QImage strip = SpriteLogic::lay_out_strip(frames);
    FUZZ_CHECK(strip.format() == QImage::Format_ARGB32);
    FUZZ_CHECK(strip.size() == QSize(frame.width() * c.rows * c.cols, frame.height()));

    // Small bands on several threads, as on a large strip; the file encoded
    // straight from the frames (sprite-strip) and from the strip (Save) agree.
    const QByteArray from_strip = PngEncoder(2, 4096).encode(StripRows(strip));
    FUZZ_CHECK(QImage::fromData(from_strip, "PNG").convertToFormat(QImage::Format_ARGB32) == strip);
    const QByteArray from_frames = PngEncoder(3, 4096).encode(StripRows(frames));
    if (fuzz::rounds_by_path(frames.front().format()))
        FUZZ_CHECK(fuzz::same_pixels(QImage::fromData(from_frames, "PNG"), strip, true));
    else
        FUZZ_CHECK(from_frames == from_strip);
    return 0;
}
