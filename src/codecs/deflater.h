#pragma once

#include <QByteArray>

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace sprite {

// A raw deflate stream (no zlib header or checksum) for one band of
// filtered PNG rows at a time, reset for each band. Bands end byte-aligned,
// so their data can follow each other in one zlib stream.
class Deflater {
public:
    // zlib's default level with its strategy for filtered data (short matches
    // give way to literals) keeps the files within a percent of common PNG
    // writers, a sixth faster than level 7 with the default strategy. The
    // faster deflaters tried (ISA-L's, libdeflate's levels up to 7) made them
    // 4-130 % larger.
    static constexpr int kLevel = 6;
    static constexpr int kStrategy = Z_FILTERED;
    // The zlib stream header that goes with kLevel: deflate, 32 KiB window.
    static constexpr char kZlibHeader[] = "\x78\x9c";

    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Deflates `length` bytes of filtered rows, ended byte-aligned, or for the
    // last band by an empty final block. Long stretches of zero bytes (blank
    // pixels, and rows and areas that repeat, once filtered) are coded here as
    // runs of one byte, in the same few bits zlib's run-length strategy
    // gives them, at a tenth of its time; the rest goes through zlib with the
    // strategy choose_strategy picks. Each stretch costs a few bytes, so
    // short ones stay with zlib. Throws ConversionError.
    QByteArray deflate_band(std::uint8_t* data, std::size_t length, bool last);

    // The strategy for a whole band, judged by deflating a few pieces of it
    // both ways: Z_RLE where the data is dense and it comes out no larger,
    // else kStrategy. Painted pixels (gradients, noise) repeat little beyond
    // runs of one value: there the run-length strategy is as small and four
    // times as fast.
    int choose_strategy(const std::uint8_t* data, std::size_t length);

private:
    // The bytes `data` deflates to alone with `strategy`.
    std::size_t probe(const std::uint8_t* data, std::size_t length, int strategy);
    void deflate_piece(std::uint8_t* data, std::size_t length, int strategy, std::uint32_t held, int held_count);
    // Our own bytes were written to the output up to `end`.
    void wrote_up_to(std::uint8_t* end);
    void run(int flush);
    void make_room(std::size_t bytes);
    void grow();
    [[noreturn]] void failed(int status) const;

    z_stream stream_{};
    z_stream probe_{};
    QByteArray out_;
    QByteArray probe_out_;
};

} // namespace sprite
