// zlib's raw deflate over one band of filtered PNG rows, run-length coding long zero stretches.

#include "deflater.h"

#include "conversion_errors.h"

#include <QString>

#include <algorithm>

namespace sprite {
namespace {

using Byte = std::uint8_t;

constexpr std::size_t kLongRun = std::size_t{32} << 10;
constexpr std::size_t kBlock = 64;
// Four pieces of 16 KiB spread over the band: under 2 % of a 4 MiB band.
constexpr std::size_t kProbePieces = 4;
constexpr std::size_t kProbeBytes = std::size_t{16} << 10;
// Data that run lengths alone bring under a twentieth (blank areas, flat
// colours) is sparse; painted pixels stay above a tenth.
constexpr std::size_t kSparseRatio = 20;

bool is_zero(const Byte* block)
{
    Byte any = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
        any |= block[i];
    return any == 0;
}

// The first stretch of at least kLongRun zero bytes from `from` on, as
// [begin, end) in whole blocks counted from `data`; [length, length)
// when there is none.
std::pair<std::size_t, std::size_t> next_zero_stretch(const Byte* data, std::size_t from, std::size_t length)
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

} // namespace

Deflater::Deflater()
{
    if (deflateInit2(&stream_, kLevel, Z_DEFLATED, -15, 8, kStrategy) != Z_OK)
        throw ConversionError("not enough memory to encode the PNG file", ErrorKind::out_of_memory);
    if (deflateInit2(&probe_, kLevel, Z_DEFLATED, -15, 8, kStrategy) != Z_OK) {
        deflateEnd(&stream_);
        throw ConversionError("not enough memory to encode the PNG file", ErrorKind::out_of_memory);
    }
    probe_out_.resize(static_cast<qsizetype>(deflateBound(&probe_, kProbeBytes)));
}

Deflater::~Deflater()
{
    deflateEnd(&probe_);
    deflateEnd(&stream_);
}

int Deflater::choose_strategy(const Byte* data, std::size_t length)
{
    const std::size_t piece = std::min(kProbeBytes, length);
    const std::size_t step = (length - piece) / (kProbePieces - 1);
    std::size_t runs = 0;
    for (std::size_t i = 0; i < kProbePieces; ++i)
        runs += probe(data + i * step, piece, Z_RLE);
    // On sparse data a probe can favour run lengths by a few bytes where the
    // rest of the band, with its repeats, comes out far smaller searched.
    if (runs * kSparseRatio < piece * kProbePieces)
        return kStrategy;
    std::size_t searched = 0;
    for (std::size_t i = 0; i < kProbePieces; ++i)
        searched += probe(data + i * step, piece, kStrategy);
    return runs <= searched ? Z_RLE : kStrategy;
}

std::size_t Deflater::probe(const Byte* data, std::size_t length, int strategy)
{
    deflateReset(&probe_);
    if (deflateParams(&probe_, kLevel, strategy) != Z_OK)
        failed(Z_STREAM_ERROR);
    probe_.next_in = const_cast<Byte*>(data); // zlib's interface is not const; it only reads
    probe_.avail_in = static_cast<uInt>(length);
    probe_.next_out = reinterpret_cast<Byte*>(probe_out_.data());
    probe_.avail_out = static_cast<uInt>(probe_out_.size());
    if (::deflate(&probe_, Z_FINISH) != Z_STREAM_END)
        failed(Z_BUF_ERROR); // deflateBound's room always suffices
    return probe_.total_out;
}

QByteArray Deflater::deflate_band(Byte* data, std::size_t length, bool last)
{
    deflateReset(&stream_);
    out_.resize(static_cast<qsizetype>(deflateBound(&stream_, static_cast<uLong>(length)) + 4096));
    stream_.next_out = reinterpret_cast<Byte*>(out_.data());
    stream_.avail_out = static_cast<uInt>(out_.size());
    const int strategy = choose_strategy(data, length);
    set_strategy(strategy, true);
    for (std::size_t at = 0; at < length;) {
        const auto [zeros, end] = strategy == Z_RLE ? std::pair{length, length} : next_zero_stretch(data, at, length);
        feed(data + at, zeros - at, strategy);
        feed(data + zeros, end - zeros, Z_RLE);
        at = end;
    }
    run(last ? Z_FINISH : Z_SYNC_FLUSH);
    return out_.left(out_.size() - static_cast<qsizetype>(stream_.avail_out));
}

void Deflater::feed(Byte* data, std::size_t length, int strategy)
{
    if (length == 0)
        return;
    set_strategy(strategy, false);
    stream_.next_in = data;
    stream_.avail_in = static_cast<uInt>(length);
    run(Z_NO_FLUSH);
}

void Deflater::set_strategy(int strategy, bool fresh)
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
            failed(status);
        grow();
    }
    strategy_ = strategy;
}

// Deflates until the input is used up and, when flushing, all of it is out.
void Deflater::run(int flush)
{
    for (;;) {
        make_room();
        const uInt room = stream_.avail_out;
        const uInt input = stream_.avail_in;
        const int status = ::deflate(&stream_, flush);
        if (status == Z_STREAM_END)
            return;
        if (status != Z_OK && status != Z_BUF_ERROR)
            failed(status);
        const bool drained = stream_.avail_in == 0 && stream_.avail_out > 0;
        if (drained && flush != Z_FINISH)
            return;
        if (stream_.avail_out == room && stream_.avail_in == input && stream_.avail_out > 0)
            failed(status); // no progress with room to spare
    }
}

// Keeps some output space free.
void Deflater::make_room()
{
    if (stream_.avail_out < 1024)
        grow();
}

void Deflater::grow()
{
    const qsizetype used = out_.size() - static_cast<qsizetype>(stream_.avail_out);
    out_.resize(out_.size() * 2);
    stream_.next_out = reinterpret_cast<Byte*>(out_.data()) + used;
    stream_.avail_out = static_cast<uInt>(out_.size() - used);
}

void Deflater::failed(int status) const
{
    throw ConversionError(QStringLiteral("the PNG compressor failed (zlib %1%2)")
                              .arg(status)
                              .arg(stream_.msg ? QStringLiteral(": ") + QString::fromLatin1(stream_.msg) : QString())
                              .toStdString());
}

} // namespace sprite
