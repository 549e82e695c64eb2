// Any bytes as a PNG file, read by our decoder and by libpng: wherever both
// read it, the pixels are the same (as 8-bit RGBA), and wherever ours reads
// a file, libpng reads it too. Every chunk's CRC is made right first, or
// nearly every change would only break a checksum. Ours may refuse what
// libpng reads with a warning (bytes after the image data, say).
// One difference is known: a deflate stream that uses codes deflate reserves
// (lengths 286 and 287, distances 30 and 31) and still matches its checksum
// is read by libdeflate and refused by zlib, and so by libpng.

#include "fuzz_input.h"

#include "codecs/png_decoder.h"
#include "image/core_errors.h"
#include "support/libpng_pixels.h"

#include <QBuffer>

#include <zlib.h>

#include <cstring>

using namespace sprite;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silence_qt_messages();
    return 0;
}

namespace {

// Sets every chunk's CRC right; returns the IDAT chunks' contents.
QByteArray mend_checksums(QByteArray& file)
{
    QByteArray image_data;
    auto* bytes = reinterpret_cast<std::uint8_t*>(file.data());
    for (qsizetype at = 8; at + 12 <= file.size();) {
        const quint32 length
            = quint32{bytes[at]} << 24 | quint32{bytes[at + 1]} << 16 | quint32{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length > static_cast<quint32>(file.size() - at - 12))
            break;
        const auto crc = static_cast<quint32>(crc32(0, bytes + at + 4, static_cast<uInt>(length) + 4));
        std::uint8_t* stored = bytes + at + 8 + length;
        for (int i = 0; i < 4; ++i)
            stored[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0)
            image_data += QByteArrayView(bytes + at + 8, length);
        at += qsizetype{length} + 12;
    }
    return image_data;
}

// Whether zlib inflates the stream to its end.
bool zlib_takes(const QByteArray& stream, qsizetype expected)
{
    QByteArray out(expected + 1, '\0');
    auto size = static_cast<uLongf>(out.size());
    return uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(stream.constData()),
               static_cast<uLong>(stream.size()))
        == Z_OK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray image_data = mend_checksums(file);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    // Images of up to 64 K pixels: every path, no slow runs.
    QImage ours;
    try {
        ours = PngDecoder::decode(buffer, qint64{256} << 10);
    } catch (const ConversionError&) {
        return 0;
    } catch (const InputError&) {
        return 0;
    }
    const QImage reference = test::libpng_rgba(file);
    if (reference.isNull()) {
        // Room for any kind's rows, Adam7's extra filter bytes included.
        const qsizetype filtered = 2 * qsizetype{ours.height()} * (qsizetype{ours.width()} * 8 + 1) + 64;
        FUZZ_CHECK(!zlib_takes(image_data, filtered));
        return 0;
    }
    const QImage rgba = ours.convertToFormat(QImage::Format_RGBA8888);
    FUZZ_CHECK(rgba.size() == reference.size());
    for (int y = 0; y < rgba.height(); ++y)
        FUZZ_CHECK(std::memcmp(rgba.constScanLine(y), reference.constScanLine(y), size_t(rgba.width()) * 4) == 0);
    FUZZ_CHECK(ours.depth() <= 32);
    return 0;
}
