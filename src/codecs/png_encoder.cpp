// PNG encoding: rows filtered and deflated band by band on several threads, joined into one zlib stream.

#include "png_encoder.h"

#include "deflater.h"
#include "image/core_errors.h"
#include "image/strip_rows.h"
#include "jobs/stoppable_thread.h"
#include "png_file_writer.h"
#include "png_row_filter.h"

#include <QThread>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

namespace sprite {
namespace {

using Byte = std::uint8_t;

// zlib counts a band's bytes in an unsigned int: a band is at most
// kLargestBand bytes, or one row when a row is larger.
static_assert(PngEncoder::kLargestBand <= std::numeric_limits<uInt>::max() / 2);
// A row of the widest strip is 4 * 1,000,000 + 1 = 4,000,001 bytes with its filter byte, so a band
// of a single row fits too, however small the band size asked for.
static_assert(PngEncoder::kLargestSide * 4 + 1 <= std::numeric_limits<uInt>::max() / 2);

[[noreturn]] void out_of_memory()
{
    throw ConversionError("not enough memory to encode the PNG file", ErrorKind::out_of_memory);
}

} // namespace

// A count of zero or less means one thread per core, and at least one if Qt cannot tell. A
// `band_bytes` of 0 becomes 1, which deflate_bands() turns into one row a band.
PngEncoder::PngEncoder(int threads, std::size_t band_bytes)
    : threads_(threads > 0 ? threads : std::max(1, QThread::idealThreadCount()))
    , band_bytes_(std::clamp<std::size_t>(band_bytes, 1, kLargestBand))
{ }

// Must run before deflate_bands(): the limits make the narrowing of width and height to int
// lossless, and a height of at least 1 guarantees the first band that zlib_stream() reads.
void PngEncoder::check_size(qint64 width, qint64 height) const
{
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
}

QByteArray PngEncoder::encode(const StripRows& rows, const PngChunkList& colour) const
{
    const qint64 width = rows.width();
    const qint64 height = rows.height();
    check_size(width, height);
    // Also covers the helper threads: deflate_bands() rethrows their exceptions on this thread, so
    // a bad_alloc in any band ends up here.
    try {
        std::vector<Band> bands = deflate_bands(rows, static_cast<int>(width), static_cast<int>(height));
        return write_file(static_cast<int>(width), static_cast<int>(height), bands, colour);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}

std::vector<QByteArray> PngEncoder::image_data(const StripRows& rows) const
{
    check_size(rows.width(), rows.height());
    try {
        std::vector<Band> bands = deflate_bands(rows, static_cast<int>(rows.width()), rows.height());
        return zlib_stream(bands);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}

// Threads take band numbers from a shared counter and each result goes into the slot of its
// number, so the order in which bands finish does not matter. `rows` is read from several threads
// at once and must allow that.
std::vector<PngEncoder::Band> PngEncoder::deflate_bands(const StripRows& rows, int width, int height) const
{
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    const std::size_t filtered_row = row_bytes + 1;
    // At the default 4 MiB, a strip 1000 pixels wide has filtered rows of 4001 bytes and so 1048
    // rows a band; 3000 rows make 3 bands, the last of 904 rows.
    const int band_rows = static_cast<int>(std::clamp<std::size_t>(band_bytes_ / filtered_row, 1, height));
    const int band_count = (height + band_rows - 1) / band_rows;
    // Sized before any thread starts: workers write to different elements and the vector never
    // reallocates under them.
    std::vector<Band> bands(static_cast<size_t>(band_count));

    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failure_lock;
    const auto work = [&] {
        try {
            // Buffers, deflater and filter belong to one worker and serve all its bands. They are
            // made inside the try so that a failed allocation is recorded like any other failure.
            std::vector<Byte> filtered(static_cast<size_t>(band_rows) * filtered_row);
            std::vector<Byte> above(row_bytes);
            std::vector<Byte> current(row_bytes);
            Deflater deflater;
            PngRowFilter filter(row_bytes);
            for (int b = next++; b < band_count; b = next++) {
                const int first = b * band_rows;
                const int end = std::min(height, first + band_rows);
                // Filters look at the unfiltered row above, which for a band's first row belongs
                // to the band before. Reading it again spares waiting for that band.
                if (first > 0)
                    rows.read_row(first - 1, above.data());
                for (int y = first; y < end; ++y) {
                    rows.read_row(y, current.data());
                    filter.filter(current.data(), y > 0 ? above.data() : nullptr,
                        filtered.data() + static_cast<size_t>(y - first) * filtered_row);
                    // The row just filtered becomes the one above the next; the other buffer is
                    // overwritten by the next read.
                    std::swap(above, current);
                }
                Band& band = bands[static_cast<size_t>(b)];
                // The last band may be shorter than the buffer, so only this many bytes are valid;
                // zlib_stream() needs the length again to combine checksums.
                band.length = static_cast<size_t>(end - first) * filtered_row;
                // libdeflate's checksum is vectorised: a tenth of zlib's time.
                band.adler = libdeflate_adler32(1, filtered.data(), band.length);
                band.deflated = deflater.deflate_band(filtered.data(), band.length, b == band_count - 1);
            }
        } catch (...) { // bad_alloc included: encode() reports it
            // Several workers may fail; the last exception stored is the one rethrown.
            const std::lock_guard lock(failure_lock);
            failure = std::current_exception();
            // No further bands are handed out: the other workers finish the one they have and
            // leave their loops.
            next = band_count;
        }
    };
    {
        // `failure` is read without its lock and `bands` returned after this scope, which relies
        // on the helpers having finished when the group is destroyed.
        ThreadGroup helpers;
        try {
            // Counts from 1 because the calling thread works too: 8 threads and 3 bands start 2
            // helpers, a single band none.
            for (int i = 1; i < std::min(threads_, band_count); ++i)
                helpers.start(work);
        } catch (const std::system_error&) {
            // no more threads to be had: those running, this one included, do all bands
        }
        work();
    }
    if (failure)
        std::rethrow_exception(failure);
    return bands;
}

// One zlib stream of the bands' data in order, between the zlib header and
// the Adler-32 of all the filtered bytes; the bands' memory moves into it.
std::vector<QByteArray> PngEncoder::zlib_stream(std::vector<Band>& bands)
{
    std::uint32_t adler = bands.front().adler;
    // Each band's checksum started afresh at 1, so they are folded in from left to right, each
    // with the filtered length of the band being added.
    for (size_t i = 1; i < bands.size(); ++i)
        adler
            = static_cast<std::uint32_t>(adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].length)));
    std::vector<QByteArray> stream;
    stream.reserve(bands.size() + 2);
    stream.emplace_back(Deflater::kZlibHeader, 2);
    for (Band& band : bands)
        stream.push_back(std::move(band.deflated));
    stream.push_back(PngFileWriter::big_endian(adler));
    return stream;
}

// The bands' zlib stream in the file's IDAT chunks.
QByteArray PngEncoder::write_file(int width, int height, std::vector<Band>& bands, const PngChunkList& colour)
{
    std::vector<QByteArray> stream = zlib_stream(bands);
    // Measured before put_image_data(), which empties the pieces as it copies them.
    const qsizetype stream_size = PngFileWriter::size_of(stream);
    const qsizetype idat_count = (stream_size + PngFileWriter::kLargestIdat - 1) / PngFileWriter::kLargestIdat;
    // The exact file size: 8 bytes of signature, 25 of IHDR (13 of data and a 12-byte frame), the
    // colour chunks, the stream, and a frame for each IDAT and for the empty IEND. A stream one
    // byte over kLargestIdat counts as two IDATs.
    PngFileWriter file(
        8 + 25 + PngFileWriter::size_of(colour) + stream_size + (idat_count + 1) * PngFileWriter::kChunkFrame);
    file.put_header(width, height);
    // Colour chunks have to stand between IHDR and the first IDAT.
    file.put_chunks(colour);
    file.put_image_data(stream);
    file.put_end();
    return file.take();
}

} // namespace sprite
