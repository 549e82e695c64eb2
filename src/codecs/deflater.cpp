// zlib's raw deflate over one band of filtered PNG rows; long zero stretches coded here as runs.

#include "deflater.h"

#include "image/core_errors.h"

#include <QString>

#include <algorithm>
#include <array>
#include <vector>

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

// Bits in deflate's order: each value's lowest bit first; Huffman codes,
// defined from their highest bit, go in reversed.
class BitWriter {
public:
    // `count` (< 8) bits of `bits` are already waiting to go out first.
    explicit BitWriter(Byte* out, std::uint32_t bits = 0, int count = 0)
        : out_(out), bits_(bits & ((1u << count) - 1)), filled_(count)
    { }

    void put(std::uint32_t value, int count)
    {
        bits_ |= std::uint64_t{value} << filled_;
        filled_ += count;
        while (filled_ >= 8) {
            *out_++ = static_cast<Byte>(bits_);
            bits_ >>= 8;
            filled_ -= 8;
        }
    }
    void put_code(std::uint32_t code, int count)
    {
        std::uint32_t reversed = 0;
        for (int i = 0; i < count; ++i)
            reversed |= ((code >> i) & 1u) << (count - 1 - i);
        put(reversed, count);
    }
    // Pads to a whole byte.
    void align()
    {
        if (filled_ > 0)
            put(0, 8 - filled_);
    }
    // The end of the whole bytes written, and the bits (under 8) still held.
    Byte* end() const { return out_; }
    std::uint32_t held() const { return static_cast<std::uint32_t>(bits_); }
    int held_count() const { return filled_; }

private:
    Byte* out_;
    std::uint64_t bits_;
    int filled_;
};

// A copy's length (3-258) as deflate's length symbol and extra bits.
struct LengthCode {
    int symbol;
    std::uint32_t extra;
    int extra_bits;
};

LengthCode length_code(std::size_t length)
{
    static constexpr int kBase[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99,
        115, 131, 163, 195, 227, 258};
    static constexpr int kExtra[]
        = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    int i = 28;
    while (kBase[i] > static_cast<int>(length))
        --i;
    return {257 + i, static_cast<std::uint32_t>(length) - static_cast<std::uint32_t>(kBase[i]), kExtra[i]};
}

// Canonical Huffman codes for the given code lengths (0: unused).
template <std::size_t N> std::array<std::uint32_t, N> canonical_codes(const std::array<int, N>& lengths)
{
    std::array<int, 16> count{};
    for (const int length : lengths)
        ++count[static_cast<std::size_t>(length)];
    count[0] = 0;
    std::array<std::uint32_t, 16> next{};
    std::uint32_t code = 0;
    for (std::size_t bits = 1; bits < 16; ++bits) {
        code = (code + static_cast<std::uint32_t>(count[bits - 1])) << 1;
        next[bits] = code;
    }
    std::array<std::uint32_t, N> codes{};
    for (std::size_t i = 0; i < N; ++i)
        if (lengths[i] > 0)
            codes[i] = next[static_cast<std::size_t>(lengths[i])]++;
    return codes;
}

// The most bytes put_zero_run writes: a header of under 40 bytes, 2 bits a
// copy of 258 bytes, and the end.
std::size_t zero_run_bound(std::size_t length)
{
    return length / 1024 + 64;
}

// `length` zero bytes as one block: a literal zero, then copies of the byte
// before, 258 at a time, under a code of its own that gives each copy two
// bits, as zlib's run-length strategy does. A tenth of the time zlib takes
// over the same bytes.
void put_zero_run(BitWriter& bits, std::size_t length)
{
    constexpr int kEnd = 256;
    constexpr int kLongest = 285; // a copy of 258
    std::size_t left = length - 1;
    const std::size_t copies = left / 258;
    const std::size_t rest = left % 258;
    const LengthCode last_copy = length_code(rest >= 3 ? rest : 3);

    // Complete codes: copies 1 bit, the zero 2, the end and a last shorter copy 3.
    std::array<int, 286> literal_lengths{};
    literal_lengths[kLongest] = 1;
    literal_lengths[0] = 2;
    literal_lengths[kEnd] = rest >= 3 ? 3 : 2;
    if (rest >= 3)
        literal_lengths[static_cast<std::size_t>(last_copy.symbol)] = 3;
    const std::array<int, 2> distance_lengths{1, 1}; // distance 1 (and 2, unused)

    // The code lengths in run-length form: symbols 0-15 are lengths, 17 and
    // 18 runs of zeros (3-10 and 11-138).
    struct Entry {
        int symbol;
        std::uint32_t extra;
        int extra_bits;
    };
    std::vector<Entry> entries;
    const auto add_lengths = [&entries](const int* lengths, std::size_t count) {
        for (std::size_t i = 0; i < count;) {
            std::size_t zeros = 0;
            while (i + zeros < count && lengths[i + zeros] == 0)
                ++zeros;
            if (zeros >= 3) {
                const std::size_t run = std::min<std::size_t>(zeros, 138);
                if (run >= 11)
                    entries.push_back({18, static_cast<std::uint32_t>(run - 11), 7});
                else
                    entries.push_back({17, static_cast<std::uint32_t>(run - 3), 3});
                i += run;
            } else {
                entries.push_back({lengths[i], 0, 0});
                ++i;
            }
        }
    };
    add_lengths(literal_lengths.data(), literal_lengths.size());
    add_lengths(distance_lengths.data(), distance_lengths.size());

    // The code for those symbols: complete, the used ones counted off.
    std::array<int, 19> used{};
    for (const Entry& e : entries)
        used[static_cast<std::size_t>(e.symbol)] = 1;
    int kinds = 0;
    for (const int u : used)
        kinds += u;
    int longest = 0;
    while ((1 << longest) < kinds)
        ++longest;
    int shorter = (1 << longest) - kinds; // these take one bit less
    std::array<int, 19> length_lengths{};
    for (std::size_t i = 0; i < used.size(); ++i)
        if (used[i])
            length_lengths[i] = shorter-- > 0 ? longest - 1 : longest;
    const auto length_codes = canonical_codes(length_lengths);
    const auto literal_codes = canonical_codes(literal_lengths);
    const auto distance_codes = canonical_codes(distance_lengths);

    bits.put(0b100, 3); // not final, dynamic codes
    bits.put(286 - 257, 5);
    bits.put(2 - 1, 5);
    bits.put(19 - 4, 4);
    static constexpr int kOrder[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (const int symbol : kOrder)
        bits.put(static_cast<std::uint32_t>(length_lengths[static_cast<std::size_t>(symbol)]), 3);
    for (const Entry& e : entries) {
        const auto s = static_cast<std::size_t>(e.symbol);
        bits.put_code(length_codes[s], length_lengths[s]);
        bits.put(e.extra, e.extra_bits);
    }
    const auto put_literal = [&](int symbol) {
        const auto s = static_cast<std::size_t>(symbol);
        bits.put_code(literal_codes[s], literal_lengths[s]);
    };
    const auto put_copy = [&](const LengthCode& code) {
        put_literal(code.symbol);
        bits.put(code.extra, code.extra_bits);
        bits.put_code(distance_codes[0], distance_lengths[0]);
    };
    put_literal(0);
    const LengthCode longest_copy = length_code(258);
    for (std::size_t i = 0; i < copies; ++i)
        put_copy(longest_copy);
    if (rest >= 3)
        put_copy(last_copy);
    else
        for (std::size_t i = 0; i < rest; ++i)
            put_literal(0);
    put_literal(kEnd);
}

// Ends the data byte-aligned: with an empty final block, or else with an
// empty stored block, as zlib's sync flush does.
void put_end(BitWriter& bits, bool last)
{
    if (last) {
        bits.put(0b011, 3); // final, fixed code
        bits.put(0, 7); // end of block
        bits.align();
        return;
    }
    bits.put(0b000, 3); // not final, stored
    bits.align();
    for (const std::uint32_t byte : {0x00u, 0x00u, 0xffu, 0xffu}) // length 0 and its complement
        bits.put(byte, 8);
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
    out_.resize(static_cast<qsizetype>(deflateBound(&stream_, static_cast<uLong>(length)) + 4096));
    stream_.next_out = reinterpret_cast<Byte*>(out_.data());
    stream_.avail_out = static_cast<uInt>(out_.size());
    const int strategy = choose_strategy(data, length);
    // A run block ends anywhere in a byte: its last bits wait for what follows.
    std::uint32_t held = 0;
    int held_count = 0;
    for (std::size_t at = 0; at < length;) {
        const auto [zeros, end] = next_zero_stretch(data, at, length);
        if (zeros > at) {
            deflate_piece(data + at, zeros - at, strategy, held, held_count);
            held = 0;
            held_count = 0;
        }
        if (end > zeros) {
            make_room(zero_run_bound(end - zeros));
            BitWriter bits(stream_.next_out); // after a sync flush or at the band's start: byte-aligned
            put_zero_run(bits, end - zeros);
            wrote_up_to(bits.end());
            held = bits.held();
            held_count = bits.held_count();
        }
        at = end;
    }
    if (held_count > 0 || last) {
        make_room(16);
        BitWriter bits(stream_.next_out, held, held_count);
        put_end(bits, last);
        wrote_up_to(bits.end());
    }
    return out_.left(out_.size() - static_cast<qsizetype>(stream_.avail_out));
}

// zlib deflates the piece as a stream of its own, after the `held_count`
// bits of `held` left by a run block, and ends it with a sync flush: it never
// refers back past the piece's start, so a zero stretch between pieces need
// not pass through it.
void Deflater::deflate_piece(Byte* data, std::size_t length, int strategy, std::uint32_t held, int held_count)
{
    deflateReset(&stream_);
    if (deflateParams(&stream_, kLevel, strategy) != Z_OK) // nothing held yet: no output
        failed(Z_STREAM_ERROR);
    if (held_count > 0 && deflatePrime(&stream_, held_count, static_cast<int>(held)) != Z_OK)
        failed(Z_STREAM_ERROR);
    stream_.next_in = data;
    stream_.avail_in = static_cast<uInt>(length);
    run(Z_SYNC_FLUSH);
}

void Deflater::wrote_up_to(Byte* end)
{
    stream_.avail_out -= static_cast<uInt>(end - stream_.next_out);
    stream_.next_out = end;
}

// Deflates until the input is used up and, when flushing, all of it is out.
void Deflater::run(int flush)
{
    for (;;) {
        make_room(1024);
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

// Keeps at least `bytes` of output space free.
void Deflater::make_room(std::size_t bytes)
{
    while (stream_.avail_out < bytes)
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
