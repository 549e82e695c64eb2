#include "png_encoder.h"

#include "conversion_errors.h"
#include "png_row_filter.h"
#include "strip_rows.h"

#include <QThread>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace sprite {
namespace {

using Byte = std::uint8_t;

// zlib's default level with its strategy for filtered data (short matches
// give way to literals) keeps the files within a percent of common PNG
// writers, a sixth faster than level 7 with the default strategy. The
// faster deflaters tried (ISA-L's, libdeflate's levels up to 7) made them
// 4-130 % larger.
constexpr int kLevel = 6;
constexpr int kStrategy = Z_FILTERED;

// zlib counts a band's bytes in an unsigned int: a band is at most
// kLargestBand bytes, or one row when a row is larger.
static_assert(PngEncoder::kLargestBand <= std::numeric_limits<uInt>::max() / 2);
static_assert(PngEncoder::kLargestSide * 4 + 1 <= std::numeric_limits<uInt>::max() / 2);

[[noreturn]] void out_of_memory()
{
    throw ConversionError("not enough memory to encode the PNG file", ErrorKind::out_of_memory);
}

struct Band {
    QByteArray deflated; // raw deflate, byte-aligned at its end
    std::uint32_t adler = 1;
    std::size_t length = 0; // filtered bytes
};

[[noreturn]] void compressor_failed(const z_stream& stream, int status)
{
    throw ConversionError(QStringLiteral("the PNG compressor failed (zlib %1%2)")
                              .arg(status)
                              .arg(stream.msg ? QStringLiteral(": ") + QString::fromLatin1(stream.msg) : QString())
                              .toStdString());
}

// A raw deflate stream, reset for each band a thread compresses.
class Deflater {
public:
    Deflater()
    {
        if (deflateInit2(&stream_, kLevel, Z_DEFLATED, -15, 8, kStrategy) != Z_OK)
            out_of_memory();
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Deflates `length` bytes of filtered rows, ended by a sync flush, or for
    // the last band by the final block. Long stretches of zero bytes (blank
    // pixels, and rows and areas that repeat, once filtered) take zlib's
    // run-length strategy: the same code for them, at a fraction of the time
    // the full search spends on bytes of one value. Each switch ends a block,
    // so short stretches stay with the full search.
    QByteArray deflate_band(Byte* data, std::size_t length, bool last)
    {
        deflateReset(&stream_);
        out_.resize(static_cast<qsizetype>(deflateBound(&stream_, static_cast<uLong>(length)) + 4096));
        stream_.next_out = reinterpret_cast<Byte*>(out_.data());
        stream_.avail_out = static_cast<uInt>(out_.size());
        set_strategy(kStrategy, true);
        for (std::size_t at = 0; at < length;) {
            const auto [zeros, end] = next_zero_stretch(data, at, length);
            feed(data + at, zeros - at, kStrategy);
            feed(data + zeros, end - zeros, Z_RLE);
            at = end;
        }
        run(last ? Z_FINISH : Z_SYNC_FLUSH);
        return out_.left(out_.size() - static_cast<qsizetype>(stream_.avail_out));
    }

private:
    static constexpr std::size_t kLongRun = std::size_t{32} << 10;
    static constexpr std::size_t kBlock = 64;

    static bool is_zero(const Byte* block)
    {
        Byte any = 0;
        for (std::size_t i = 0; i < kBlock; ++i)
            any |= block[i];
        return any == 0;
    }

    // The first stretch of at least kLongRun zero bytes from `from` on, as
    // [begin, end) in whole blocks counted from `data`; [length, length)
    // when there is none.
    static std::pair<std::size_t, std::size_t> next_zero_stretch(const Byte* data, std::size_t from, std::size_t length)
    {
        std::size_t begin = (from + kBlock - 1) / kBlock * kBlock;
        for (std::size_t at = begin; at + kBlock <= length; at += kBlock) {
            if (!is_zero(data + at)) {
                begin = at + kBlock;
            } else if (at + kBlock - begin >= kLongRun) {
                std::size_t end = at + kBlock;
                while (end + kBlock <= length && is_zero(data + end))
                    end += kBlock;
                return {begin, end};
            }
        }
        return {length, length};
    }

    void feed(Byte* data, std::size_t length, int strategy)
    {
        if (length == 0)
            return;
        set_strategy(strategy, false);
        stream_.next_in = data;
        stream_.avail_in = static_cast<uInt>(length);
        run(Z_NO_FLUSH);
    }

    void set_strategy(int strategy, bool fresh)
    {
        if (strategy == strategy_ && !fresh)
            return;
        // zlib first compresses what it holds with the old strategy; with too
        // little room for that it asks to be called again.
        for (;;) {
            make_room();
            const int status = deflateParams(&stream_, kLevel, strategy);
            if (status == Z_OK)
                break;
            if (status != Z_BUF_ERROR)
                compressor_failed(stream_, status);
            grow();
        }
        strategy_ = strategy;
    }

    // Deflates until the input is used up and, when flushing, all of it is out.
    void run(int flush)
    {
        for (;;) {
            make_room();
            const uInt room = stream_.avail_out;
            const uInt input = stream_.avail_in;
            const int status = ::deflate(&stream_, flush);
            if (status == Z_STREAM_END)
                return;
            if (status != Z_OK && status != Z_BUF_ERROR)
                compressor_failed(stream_, status);
            const bool drained = stream_.avail_in == 0 && stream_.avail_out > 0;
            if (drained && flush != Z_FINISH)
                return;
            if (stream_.avail_out == room && stream_.avail_in == input && stream_.avail_out > 0)
                compressor_failed(stream_, status); // no progress with room to spare
        }
    }

    // Keeps some output space free.
    void make_room()
    {
        if (stream_.avail_out < 1024)
            grow();
    }

    void grow()
    {
        const qsizetype used = out_.size() - static_cast<qsizetype>(stream_.avail_out);
        out_.resize(out_.size() * 2);
        stream_.next_out = reinterpret_cast<Byte*>(out_.data()) + used;
        stream_.avail_out = static_cast<uInt>(out_.size() - used);
    }

    z_stream stream_{};
    QByteArray out_;
    int strategy_ = kStrategy;
};

void put_u32(QByteArray& out, std::uint32_t value)
{
    const char bytes[] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
        static_cast<char>(value)};
    out.append(bytes, 4);
}

std::uint32_t crc_of(std::uint32_t crc, const char* data, qsizetype length)
{
    return static_cast<std::uint32_t>(
        crc32_z(crc, reinterpret_cast<const Bytef*>(data), static_cast<z_size_t>(length)));
}

void put_chunk(QByteArray& out, const char* type, const QByteArray& data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    put_u32(out, crc_of(0, out.constData() + start, out.size() - start));
}

} // namespace

PngEncoder::PngEncoder(int threads, std::size_t band_bytes)
    : threads_(threads > 0 ? threads : std::max(1, QThread::idealThreadCount()))
    , band_bytes_(std::clamp<std::size_t>(band_bytes, 1, kLargestBand))
{ }

QByteArray PngEncoder::encode(const StripRows& rows) const
{
    const qint64 width = rows.width();
    const qint64 height = rows.height();
    if (width <= 0 || height <= 0)
        throw ConversionError("an empty image cannot be written");
    if (width > kLargestSide || height > kLargestSide)
        throw ConversionError(QStringLiteral("the strip of %1 x %2 pixels is larger than a PNG file here can hold "
                                             "(%3 a side)")
                                  .arg(width)
                                  .arg(height)
                                  .arg(kLargestSide)
                                  .toStdString(),
            ErrorKind::strip_too_large);
    try {
        return encode_rows(rows, static_cast<int>(width), static_cast<int>(height));
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}

QByteArray PngEncoder::encode_rows(const StripRows& rows, int width, int height) const
{
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    const std::size_t filtered_row = row_bytes + 1;
    const int band_rows = static_cast<int>(std::clamp<std::size_t>(band_bytes_ / filtered_row, 1, height));
    const int band_count = (height + band_rows - 1) / band_rows;
    std::vector<Band> bands(static_cast<size_t>(band_count));

    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failure_lock;
    const auto work = [&] {
        try {
            std::vector<Byte> filtered(static_cast<size_t>(band_rows) * filtered_row);
            std::vector<Byte> above(row_bytes);
            std::vector<Byte> current(row_bytes);
            Deflater deflater;
            PngRowFilter filter(row_bytes);
            for (int b = next++; b < band_count; b = next++) {
                const int first = b * band_rows;
                const int end = std::min(height, first + band_rows);
                if (first > 0)
                    rows.read_row(first - 1, above.data());
                for (int y = first; y < end; ++y) {
                    rows.read_row(y, current.data());
                    filter.filter(current.data(), y > 0 ? above.data() : nullptr,
                        filtered.data() + static_cast<size_t>(y - first) * filtered_row);
                    std::swap(above, current);
                }
                Band& band = bands[static_cast<size_t>(b)];
                band.length = static_cast<size_t>(end - first) * filtered_row;
                // libdeflate's checksum is vectorised: a tenth of zlib's time.
                band.adler = libdeflate_adler32(1, filtered.data(), band.length);
                band.deflated = deflater.deflate_band(filtered.data(), band.length, b == band_count - 1);
            }
        } catch (...) { // bad_alloc included: encode() reports it
            const std::lock_guard lock(failure_lock);
            failure = std::current_exception();
            next = band_count;
        }
    };
    {
        std::vector<std::jthread> helpers;
        try {
            for (int i = 1; i < std::min(threads_, band_count); ++i)
                helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // no more threads to be had: those running, this one included, do all bands
        }
        work();
    }
    if (failure)
        std::rethrow_exception(failure);

    // One zlib stream: header, the bands' deflate data in order, and the
    // Adler-32 of all the filtered bytes.
    std::uint32_t adler = bands.front().adler;
    qsizetype stream_size = 2 + 4;
    for (size_t i = 0; i < bands.size(); ++i) {
        if (i > 0)
            adler = static_cast<std::uint32_t>(
                adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].length)));
        stream_size += bands[i].deflated.size();
    }
    QByteArray trailer;
    put_u32(trailer, adler);

    QByteArray file;
    const qsizetype idat_count = (stream_size + kLargestIdat - 1) / kLargestIdat;
    file.reserve(8 + 25 + stream_size + idat_count * 12 + 12);
    if (file.capacity() < stream_size)
        out_of_memory();
    file.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.append("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    put_chunk(file, "IHDR", header);

    // The stream's pieces flow into IDAT chunks; each band's memory is
    // released as soon as it has been copied.
    QByteArray head("\x78\x9c", 2); // deflate, 32 KiB window, the default level
    std::vector<QByteArray*> pieces;
    pieces.push_back(&head);
    for (Band& band : bands)
        pieces.push_back(&band.deflated);
    pieces.push_back(&trailer);
    size_t piece = 0;
    qsizetype offset = 0;
    qsizetype remaining = stream_size;
    while (remaining > 0) {
        const qsizetype chunk = std::min(remaining, kLargestIdat);
        put_u32(file, static_cast<std::uint32_t>(chunk));
        const qsizetype start = file.size();
        file.append("IDAT", 4);
        for (qsizetype left = chunk; left > 0;) {
            QByteArray& from = *pieces[piece];
            const qsizetype take = std::min(left, from.size() - offset);
            file.append(from.constData() + offset, take);
            offset += take;
            left -= take;
            if (offset == from.size()) {
                from = QByteArray();
                ++piece;
                offset = 0;
            }
        }
        put_u32(file, crc_of(0, file.constData() + start, file.size() - start));
        remaining -= chunk;
    }
    put_chunk(file, "IEND", QByteArray());
    return file;
}

} // namespace sprite
