// Finds a sheet's rows and columns from its empty space.

#include "grid_detection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace sprite {
namespace {

constexpr int kFaintAlpha = 64; // below: background (shadows, soft edges)
constexpr int kColourTolerance = 40; // per channel, against the background colour
constexpr int kSmallestCell = 4;
constexpr double kLineShare = 0.9; // a row or column this full is a grid line
constexpr int kBorderRings = 4;
constexpr size_t kThickestLine = 2;
constexpr qint64 kBlankFramesPerCell = 16; // one blank frame in this many cells passes
constexpr double kPartRatio = 3.0; // phases of cells this unlike hold parts of frames

// Which pixels are content: transparent sheets by their alpha, opaque ones
// by their distance from the border's dominant colour.
class Classifier {
public:
    static std::optional<Classifier> of(const QImage& image)
    {
        // A few rings in from the edge: a grid line drawn along an edge is
        // one of them, not the background.
        std::vector<QRgb> border;
        const int w = image.width();
        const int h = image.height();
        for (int ring = 0; ring < std::min({kBorderRings, w / 2, h / 2}); ++ring) {
            for (int x = ring; x < w - ring; ++x) {
                border.push_back(image.pixel(x, ring));
                border.push_back(image.pixel(x, h - 1 - ring));
            }
            for (int y = ring + 1; y < h - 1 - ring; ++y) {
                border.push_back(image.pixel(ring, y));
                border.push_back(image.pixel(w - 1 - ring, y));
            }
        }
        if (border.empty())
            return std::nullopt;
        const auto clear = std::count_if(border.begin(), border.end(), [](QRgb p) { return qAlpha(p) < kFaintAlpha; });
        if (image.hasAlphaChannel() && clear * 2 >= qsizetype(border.size()))
            return Classifier{};
        // The dominant colour, binned by 4 bits a channel, averaged in its bin.
        std::vector<int> bins(4096, 0);
        const auto bin = [](QRgb p) { return (qRed(p) >> 4) << 8 | (qGreen(p) >> 4) << 4 | qBlue(p) >> 4; };
        for (QRgb p : border)
            ++bins[static_cast<size_t>(bin(p))];
        const auto top = std::max_element(bins.begin(), bins.end());
        if (*top * 5 < qsizetype(border.size()) * 2)
            return std::nullopt; // no background to speak of
        const int chosen = static_cast<int>(top - bins.begin());
        std::array<qint64, 3> sum{};
        for (QRgb p : border)
            if (bin(p) == chosen) {
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
            }
        Classifier c;
        c.opaque_ = true;
        c.background_ = qRgb(int(sum[0] / *top), int(sum[1] / *top), int(sum[2] / *top));
        return c;
    }

    bool content(QRgb p) const
    {
        if (qAlpha(p) < kFaintAlpha)
            return false;
        if (!opaque_)
            return true;
        return std::abs(qRed(p) - qRed(background_)) > kColourTolerance
            || std::abs(qGreen(p) - qGreen(background_)) > kColourTolerance
            || std::abs(qBlue(p) - qBlue(background_)) > kColourTolerance;
    }

private:
    bool opaque_ = false;
    QRgb background_ = 0;
};

struct Run {
    int start; // first content pixel
    int end; // one past the last
};

// The sheet as runs of content per row, grid lines taken out.
struct ContentMap {
    int width = 0;
    int height = 0;
    std::vector<std::vector<Run>> rows;
    std::vector<int> across_columns; // [x]: rows whose content runs from x - 1 into x
    std::vector<int> across_rows; // [y]: columns whose content runs from y - 1 into y
};

// Grid lines: rows or columns full of content through the whole sheet, one
// or two pixels thick; a large sprite fills many side by side.
std::vector<std::uint8_t> grid_lines(const std::vector<int>& content, int length)
{
    const auto full = [&](size_t i) { return content[i] >= kLineShare * length; };
    std::vector<std::uint8_t> lines(content.size(), 0);
    for (size_t i = 0; i < content.size();) {
        size_t end = i;
        while (end < content.size() && full(end))
            ++end;
        if (end - i <= kThickestLine)
            std::fill(
                lines.begin() + static_cast<std::ptrdiff_t>(i), lines.begin() + static_cast<std::ptrdiff_t>(end), 1);
        i = std::max(end, i + 1);
    }
    return lines;
}

ContentMap content_map(const QImage& image, const Classifier& classifier)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<std::uint8_t> mask(static_cast<size_t>(w) * h);
    std::vector<int> per_column(static_cast<size_t>(w), 0);
    std::vector<int> per_row(static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = mask.data() + static_cast<size_t>(y) * w;
        int count = 0;
        for (int x = 0; x < w; ++x) {
            const bool on = classifier.content(line[x]);
            out[x] = on;
            count += on;
            per_column[static_cast<size_t>(x)] += on;
        }
        per_row[static_cast<size_t>(y)] = count;
    }
    const std::vector<std::uint8_t> line_column = grid_lines(per_column, h);
    const std::vector<std::uint8_t> line_row = grid_lines(per_row, w);
    ContentMap map;
    map.width = w;
    map.height = h;
    map.rows.resize(static_cast<size_t>(h));
    std::vector<int> column_steps(static_cast<size_t>(w) + 1, 0);
    map.across_rows.assign(static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        if (line_row[static_cast<size_t>(y)])
            continue; // a grid line: empty
        const std::uint8_t* in = mask.data() + static_cast<size_t>(y) * w;
        std::vector<Run>& runs = map.rows[static_cast<size_t>(y)];
        for (int x = 0; x < w;) {
            while (x < w && (!in[x] || line_column[static_cast<size_t>(x)]))
                ++x;
            const int start = x;
            while (x < w && in[x] && !line_column[static_cast<size_t>(x)])
                ++x;
            if (x > start) {
                runs.push_back({start, x});
                ++column_steps[static_cast<size_t>(start) + 1];
                --column_steps[static_cast<size_t>(x)];
            }
        }
        if (y == 0)
            continue;
        // Overlap of this row's runs with the last one's.
        const std::vector<Run>& above = map.rows[static_cast<size_t>(y) - 1];
        int overlap = 0;
        for (size_t i = 0, j = 0; i < runs.size() && j < above.size();) {
            overlap += std::max(0, std::min(runs[i].end, above[j].end) - std::max(runs[i].start, above[j].start));
            if (runs[i].end < above[j].end)
                ++i;
            else
                ++j;
        }
        map.across_rows[static_cast<size_t>(y)] = overlap;
    }
    map.across_columns.assign(static_cast<size_t>(w), 0);
    int running = 0;
    for (int x = 1; x < w; ++x) {
        running += column_steps[static_cast<size_t>(x)];
        map.across_columns[static_cast<size_t>(x)] = running;
    }
    return map;
}

// The counts whose cuts (at multiples of length / count) cross almost no
// content, finest first. One always fits.
std::vector<int> clean_cuts(const std::vector<int>& across, int length, int breadth)
{
    const int tolerance = breadth / 256;
    std::vector<int> counts;
    for (int count = length / kSmallestCell; count >= 2; --count) {
        const int cell = length / count;
        bool clean = true;
        for (int k = 1; k < count && clean; ++k)
            clean = across[static_cast<size_t>(k) * cell] <= tolerance;
        if (clean)
            counts.push_back(count);
    }
    counts.push_back(1);
    return counts;
}

// The content pixels in each cell of the grid, in reading order.
std::vector<qint64> cell_contents(const ContentMap& map, GridCount grid)
{
    const int cw = map.width / grid.cols;
    const int ch = map.height / grid.rows;
    std::vector<qint64> filled(static_cast<size_t>(grid.rows) * grid.cols, 0);
    for (int y = 0; y < grid.rows * ch; ++y) {
        const size_t row = static_cast<size_t>(y / ch) * grid.cols;
        for (const Run& run : map.rows[static_cast<size_t>(y)]) {
            const int end = std::min(run.end, grid.cols * cw);
            for (int x = run.start; x < end;) {
                const int cell = x / cw;
                const int stop = std::min(end, (cell + 1) * cw);
                filled[row + static_cast<size_t>(cell)] += stop - x;
                x = stop;
            }
        }
    }
    return filled;
}

// Whether the cells hold the frames of one animation: a sprite in each but
// for empty cells at the end of the last row (and, in a larger grid, a rare
// blank frame), and no repeating pattern of large and small parts across
// `phases` neighbouring cells, which means each frame was cut in pieces.
bool cells_hold_frames(const ContentMap& map, GridCount grid, GridCount phases)
{
    const std::vector<qint64> filled = cell_contents(map, grid);
    const int cw = map.width / grid.cols;
    const int ch = map.height / grid.rows;
    // A few stray pixels (JPEG noise) do not make a sprite.
    const qint64 least = std::max<qint64>(3, qint64{cw} * ch / 1000);
    size_t used = filled.size();
    while (used > 0 && filled[used - 1] < least)
        --used;
    if (used < 2 || filled.size() - used >= static_cast<size_t>(grid.cols))
        return false;
    const auto blank = std::count_if(filled.begin(), filled.begin() + static_cast<std::ptrdiff_t>(used),
        [least](qint64 pixels) { return pixels < least; });
    if (blank > static_cast<qint64>(used) / kBlankFramesPerCell)
        return false;
    // The mean content of the cells in each phase (column mod phases.cols, row mod phases.rows).
    std::vector<double> sum(static_cast<size_t>(phases.rows) * phases.cols, 0);
    std::vector<int> count(sum.size(), 0);
    for (size_t i = 0; i < used; ++i) {
        if (filled[i] < least)
            continue;
        const int r = static_cast<int>(i) / grid.cols % phases.rows;
        const int c = static_cast<int>(i) % grid.cols % phases.cols;
        sum[static_cast<size_t>(r) * phases.cols + c] += double(filled[i]);
        ++count[static_cast<size_t>(r) * phases.cols + c];
    }
    double largest = 0;
    double smallest = std::numeric_limits<double>::max();
    for (size_t p = 0; p < sum.size(); ++p)
        if (count[p] > 0) {
            largest = std::max(largest, sum[p] / count[p]);
            smallest = std::min(smallest, sum[p] / count[p]);
        }
    return largest <= kPartRatio * smallest;
}

// The largest count below `count` among `counts` that divides it: a grid
// that fine splits each of its cells in count / coarser.
int coarser_divisor(int count, const std::vector<int>& counts)
{
    for (int other : counts)
        if (other < count && count % other == 0)
            return other;
    return count;
}

} // namespace

std::optional<GridCount> detect_grid(const QImage& sheet)
{
    if (sheet.width() < 2 * kSmallestCell && sheet.height() < 2 * kSmallestCell)
        return std::nullopt;
    const QImage image = sheet.convertToFormat(QImage::Format_ARGB32);
    const std::optional<Classifier> classifier = Classifier::of(image);
    if (!classifier)
        return std::nullopt;
    const ContentMap map = content_map(image, *classifier);
    const std::vector<int> cols = clean_cuts(map.across_columns, map.width, map.height);
    const std::vector<int> rows = clean_cuts(map.across_rows, map.height, map.width);
    // The finest grid whose cells hold the frames, tried finest first.
    std::vector<GridCount> grids;
    for (int r : rows)
        for (int c : cols)
            if (r * c >= 2)
                grids.push_back({r, c});
    std::stable_sort(grids.begin(), grids.end(),
        [](const GridCount& a, const GridCount& b) { return a.rows * a.cols > b.rows * b.cols; });
    for (const GridCount& grid : grids) {
        // Phases: how many neighbours a coarser clean grid would join into one cell.
        const GridCount phases{
            grid.rows / coarser_divisor(grid.rows, rows), grid.cols / coarser_divisor(grid.cols, cols)};
        if (cells_hold_frames(map, grid, phases))
            return grid;
    }
    return std::nullopt;
}

} // namespace sprite
