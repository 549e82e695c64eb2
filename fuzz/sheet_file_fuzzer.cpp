// Image bytes of any kind, with the options drawn from the input's first
// bytes, through the whole conversion: decoding under the memory limit,
// cutting, transparency, trim, resize, the strip and its PNG.

#include "conversion_choices.h"

#include "conversion/conversion_errors.h"
#include "conversion/image_file_writer.h"
#include "conversion/sprite_logic.h"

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
    try {
        const ProcessResult result = SpriteLogic::process_image(path, c.rows, c.cols, c.resize, c.trim, c.transparency);
        FUZZ_CHECK(result.strip_img.format() == QImage::Format_ARGB32);
        FUZZ_CHECK(result.count == c.rows * c.cols && result.frames.size() == static_cast<size_t>(result.count));
        const QSize frame = result.frames.front().size();
        FUZZ_CHECK(result.strip_img.size() == QSize(frame.width() * result.count, frame.height()));
        if (c.resize)
            FUZZ_CHECK(frame == *c.resize);
        const QByteArray png = encode_image(result.strip_img, QStringLiteral("strip.png"));
        FUZZ_CHECK(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32) == result.strip_img);
    } catch (const InputError&) {
    } catch (const ConversionError&) { }
    return 0;
}
