// A shared palette for an animation's frames: exact when the colours fit, median cut when they do not.

#include "palette_quantizer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace sprite {
namespace {

// Settles one palette from the opaque pixels of all frames in the constructor, then maps frames to
// it one at a time in indices(). The constructor gathers the exact colours and a coarse histogram
// in the same pass, because it knows only at the end which of the two it needs. median_cut()
// reduces the histogram when the exact colours are too many, and nearest() looks up either kind of
// palette. Nothing here changes the palette after construction, so frames can be mapped in any
// order.
constexpr int kOpaque = 128;
constexpr std::array<int, 3> kWeight = {2, 4, 1}; // red, green, blue, for the eye

int channel(QRgb p, int c)
{
    return c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
}

// Colours counted at 5 bits a channel: a histogram small enough to cut.
struct Bin {
    QRgb colour; // the bin's centre
    // Sums of the full 8-bit values, so that a palette colour is the mean of real pixels and not
    // of bin centres.
    std::array<qint64, 3> sum{};
    qint64 count = 0;
};

// Each box is a range of `bins`, and a split sorts only its own range, so the other boxes stay
// valid. Needs at least one bin, and a pixel in every bin, or the means at the end would divide by
// zero. May return fewer than `wanted` colours.
QList<QRgb> median_cut(std::vector<Bin> bins, int wanted)
{
    struct Box {
        size_t begin;
        size_t end;
    };
    std::vector<Box> boxes{{0, bins.size()}};
    const auto spread = [&](const Box& box, int c) {
        int least = 255;
        int most = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            least = std::min(least, channel(bins[i].colour, c));
            most = std::max(most, channel(bins[i].colour, c));
        }
        // A green span of 40 counts 160 and a red span of 72 counts 144, so green is the one to
        // split.
        return (most - least) * kWeight[static_cast<size_t>(c)];
    };
    while (static_cast<int>(boxes.size()) < wanted) {
        // The box that spans most, counted by its pixels, splits at its median.
        size_t widest = boxes.size();
        int best_channel = 0;
        qint64 best = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].end - boxes[b].begin < 2)
                continue;
            for (int c = 0; c < 3; ++c)
                if (const qint64 s = spread(boxes[b], c); s > best) {
                    best = s;
                    widest = b;
                    best_channel = c;
                }
        }
        // No box holds two bins any more. Two different bins differ in some channel's centre, so a
        // box with two always has a spread above zero.
        if (widest == boxes.size())
            break;
        Box& box = boxes[widest];
        std::sort(bins.begin() + static_cast<std::ptrdiff_t>(box.begin),
            bins.begin() + static_cast<std::ptrdiff_t>(box.end), [&](const Bin& a, const Bin& b) {
                return channel(a.colour, best_channel) < channel(b.colour, best_channel);
            });
        qint64 total = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += bins[i].count;
        qint64 seen = 0;
        size_t middle = box.begin;
        // Pixel counts 1, 1, 8 make a half of 5: the walk passes the first two bins and stops at
        // the third, which goes to the upper box alone. The bound leaves the last bin for the
        // upper box.
        while (middle < box.end - 1 && seen + bins[middle].count <= total / 2)
            seen += bins[middle++].count;
        // With counts 8, 1, 1 the walk does not move at all; one bin is still put in the lower
        // box, so neither half is empty.
        middle = std::max(middle, box.begin + 1);
        const Box upper{middle, box.end};
        // `box` is a reference into `boxes`, so it is shortened before push_back, which may move
        // the elements.
        box.end = middle;
        boxes.push_back(upper);
    }
    QList<QRgb> colours;
    for (const Box& box : boxes) {
        std::array<qint64, 3> sum{};
        qint64 count = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            for (size_t c = 0; c < 3; ++c)
                sum[c] += bins[i].sum[c];
            count += bins[i].count;
        }
        colours << qRgb(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count));
    }
    return colours;
}

} // namespace

PaletteQuantizer::PaletteQuantizer(const FrameList& frames, bool dither) : dither_(dither)
{
    std::unordered_set<QRgb> distinct;
    std::vector<Bin> all_bins(1 << 15);
    // Alpha is 0 here, so this equals no opaque colour and the first opaque pixel is always
    // entered in the set.
    QRgb last = 0;
    for (const QImage& frame : frames) {
        const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
        if (argb.isNull() && !frame.isNull())
            throw std::bad_alloc();
        for (int y = 0; y < argb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                if (qAlpha(line[x]) < kOpaque)
                    continue;
                // Alpha is dropped, so pixels that differ only in it count as one colour.
                const QRgb rgb = line[x] | 0xff000000u;
                // Runs of one colour are the rule in sprites: the set is asked once a run.
                if (rgb != last && distinct.size() <= kMostColours)
                    distinct.insert(rgb);
                last = rgb;
                // Red 200, green 100, blue 50 become 25, 12 and 6 in 5 bits, which is bin 25990.
                Bin& bin
                    = all_bins[static_cast<size_t>((qRed(rgb) >> 3) << 10 | (qGreen(rgb) >> 3) << 5 | qBlue(rgb) >> 3)];
                bin.sum[0] += qRed(rgb);
                bin.sum[1] += qGreen(rgb);
                bin.sum[2] += qBlue(rgb);
                ++bin.count;
            }
        }
    }
    // The set stops growing at 256 entries, one more than fits, which is enough to decide this.
    exact_ = distinct.size() <= kMostColours;
    if (exact_) {
        colours_ = QList<QRgb>(distinct.begin(), distinct.end());
        // The set's order is unspecified; sorting gives the same colours the same indices.
        std::sort(colours_.begin(), colours_.end());
        return;
    }
    std::vector<Bin> bins;
    for (size_t i = 0; i < all_bins.size(); ++i)
        if (all_bins[i].count > 0) {
            Bin bin = all_bins[i];
            // Bin 25990 unpacks to 25, 12 and 6, and its centre is 204, 100, 52.
            bin.colour = qRgb(int(i >> 10) << 3 | 4, int(i >> 5 & 31) << 3 | 4, int(i & 31) << 3 | 4);
            bins.push_back(bin);
        }
    colours_ = median_cut(std::move(bins), kMostColours);
}

// Scans the whole palette; on a tie the lower index wins. An empty palette gives 0.
int PaletteQuantizer::nearest(QRgb colour) const
{
    int best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (int i = 0; i < colours_.size(); ++i) {
        const QRgb c = colours_[i];
        const int dr = qRed(c) - qRed(colour);
        const int dg = qGreen(c) - qGreen(colour);
        const int db = qBlue(c) - qBlue(colour);
        const int distance = kWeight[0] * dr * dr + kWeight[1] * dg * dg + kWeight[2] * db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

std::vector<std::uint8_t> PaletteQuantizer::indices(const QImage& frame) const
{
    const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull() && !frame.isNull())
        throw std::bad_alloc(); // the encoder reports it
    const int w = argb.width();
    const int h = argb.height();
    std::vector<std::uint8_t> out(static_cast<size_t>(w) * h);
    // Remembers each colour's index for this frame, so the palette is scanned once a colour and
    // not once a pixel.
    std::unordered_map<QRgb, std::uint8_t> known;
    const auto index_of = [&](QRgb rgb) {
        auto [at, fresh] = known.try_emplace(rgb, 0);
        if (fresh)
            at->second = static_cast<std::uint8_t>(nearest(rgb));
        return at->second;
    };
    const bool diffuse = dither_ && !exact_;
    // The error carried to this row and the next, per channel, in sixteenths.
    std::vector<std::array<int, 3>> here(static_cast<size_t>(w) + 2), below(static_cast<size_t>(w) + 2);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        // After the swap this is the row already used up, so its old errors must go before new
        // ones are added.
        std::fill(below.begin(), below.end(), std::array<int, 3>{});
        for (int x = 0; x < w; ++x) {
            std::uint8_t& index = out[static_cast<size_t>(y) * w + x];
            if (qAlpha(line[x]) < kOpaque) {
                // Error carried to a transparent pixel is dropped, and it passes none on.
                index = static_cast<std::uint8_t>(transparent_index());
                continue;
            }
            if (!diffuse) {
                index = index_of(line[x] | 0xff000000u);
                continue;
            }
            std::array<int, 3> wanted{};
            for (int c = 0; c < 3; ++c)
                wanted[static_cast<size_t>(c)] = std::clamp(
                    channel(line[x], c) + here[static_cast<size_t>(x) + 1][static_cast<size_t>(c)] / 16, 0, 255);
            index = index_of(qRgb(wanted[0], wanted[1], wanted[2]));
            const QRgb got = colours_[index];
            // The entry for pixel x sits at x + 1, so the neighbours on both sides need no bounds
            // check. An error of 16 gives 7 to the right, then 3, 5 and 1 below.
            for (int c = 0; c < 3; ++c) {
                const int error = wanted[static_cast<size_t>(c)] - channel(got, c);
                here[static_cast<size_t>(x) + 2][static_cast<size_t>(c)] += error * 7;
                below[static_cast<size_t>(x)][static_cast<size_t>(c)] += error * 3;
                below[static_cast<size_t>(x) + 1][static_cast<size_t>(c)] += error * 5;
                below[static_cast<size_t>(x) + 2][static_cast<size_t>(c)] += error;
            }
        }
        std::swap(here, below);
    }
    return out;
}

} // namespace sprite
