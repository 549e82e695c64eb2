// Image bytes of any kind, with the options drawn from the input's first
// bytes, through the whole conversion: decoding under the memory limit,
// cutting, transparency, trim, resize, the strip and its PNG, encoded both
// from the strip and straight from the frames.

#include "conversion_choices.h"
#include "pixel_checks.h"

#include "codecs/png_encoder.h"
#include "conversion/sprite_logic.h"
#include "image/core_errors.h"
#include "image/strip_rows.h"

#include <QFile>

using namespace sprite;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silence_qt_messages();
    // Small enough that no input makes a run slow (sheets of some 16,000 pixels), large
    // enough for every code path.
    SpriteLogic::set_memory_limit(qint64{128} << 10);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const fuzz::ConversionChoices c(input, 16, 16);

    const QString path = fuzz::scratch_folder().filePath(QStringLiteral("sheet"));
    {
        QFile sheet(path);
        if (!sheet.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        sheet.write(input.rest());
    }
    FrameList frames;
    try {
        frames = SpriteLogic::prepare_frames(path, c.rows, c.cols, c.options);
    } catch (const InputError&) {
        return 0;
    } catch (const ConversionError&) {
        return 0;
    }
    // From here on nothing may fail: the conversion was accepted.
    FUZZ_CHECK(frames.size() == static_cast<size_t>(c.rows * c.cols));
    const QSize frame = frames.front().size();
    if (c.options.resize_target)
        FUZZ_CHECK(frame == *c.options.resize_target);
    const QImage strip = SpriteLogic::lay_out_strip(frames);
    FUZZ_CHECK(strip.format() == QImage::Format_ARGB32);
    FUZZ_CHECK(strip.size() == QSize(frame.width() * c.rows * c.cols, frame.height()));

    // Small bands on two threads, as on a large strip: the file sprite-strip
    // encodes straight from the frames shows the strip Save would write.
    const QByteArray file = PngEncoder(2, 16384).encode(StripRows(frames));
    FUZZ_CHECK(fuzz::same_pixels(QImage::fromData(file, "PNG"), strip, fuzz::rounds_by_path(frames.front().format())));
    return 0;
}
