// Which pixels of a sheet are content, as runs per row.

#include "content_map.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace sprite {
namespace {

constexpr int kFaintAlpha = 64; // below: background (shadows, soft edges)
constexpr int kColourTolerance = 40; // per channel, against the background colour
constexpr int kFlatSpread = 18; // a background's pixels differ from its colour by this on average, summed
constexpr double kLineShare = 0.9; // a row or column this full is a grid line
constexpr int kBorderRings = 4;
constexpr size_t kThinLine = 2;
constexpr size_t kThickestLine = 8; // thicker than thin only when solid: a bar, not a floor
constexpr double kSolidShare = 0.99;
constexpr int kLineColourSpread = 60; // a line's pixels differ from its colour by at most this, summed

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
        // The dominant colour: binned by 4 bits a channel, the bin whose
        // neighbourhood holds the most (JPEG noise straddles bin edges),
        // averaged over the pixels near it.
        std::vector<int> bins(4096, 0);
        const auto bin = [](int r, int g, int b) { return r << 8 | g << 4 | b; };
        for (QRgb p : border)
            ++bins[static_cast<size_t>(bin(qRed(p) >> 4, qGreen(p) >> 4, qBlue(p) >> 4))];
        int chosen = 0;
        int most = -1;
        for (int i = 0; i < 4096; ++i) {
            if (bins[static_cast<size_t>(i)] == 0)
                continue;
            int near = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dg = -1; dg <= 1; ++dg)
                    for (int db = -1; db <= 1; ++db) {
                        const int r = (i >> 8) + dr, g = (i >> 4 & 15) + dg, b = (i & 15) + db;
                        if (r >= 0 && r < 16 && g >= 0 && g < 16 && b >= 0 && b < 16)
                            near += bins[static_cast<size_t>(bin(r, g, b))];
                    }
            if (near > most) {
                most = near;
                chosen = i;
            }
        }
        const QRgb centre = qRgb((chosen >> 8) * 16 + 8, (chosen >> 4 & 15) * 16 + 8, (chosen & 15) * 16 + 8);
        Classifier c;
        c.opaque_ = true;
        c.background_ = centre;
        std::array<qint64, 3> sum{};
        qint64 count = 0;
        for (QRgb p : border)
            if (c.content_by_colour(p, kColourTolerance / 2 + 8)) {
                continue;
            } else {
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
                ++count;
            }
        if (count * 5 < qsizetype(border.size()) * 2)
            return std::nullopt; // no background to speak of
        c.background_ = qRgb(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count));
        // A background is flat, give or take JPEG's noise; a soft texture's
        // commonest shades are not one.
        qint64 spread = 0;
        for (QRgb p : border)
            if (!c.content_by_colour(p, kColourTolerance / 2 + 8))
                spread += std::abs(qRed(p) - qRed(c.background_)) + std::abs(qGreen(p) - qGreen(c.background_))
                    + std::abs(qBlue(p) - qBlue(c.background_));
        if (spread > kFlatSpread * count)
            return std::nullopt;
        return c;
    }

    bool content(QRgb p) const
    {
        if (qAlpha(p) < kFaintAlpha)
            return false;
        return !opaque_ || content_by_colour(p, kColourTolerance);
    }

    bool content_by_colour(QRgb p, int tolerance) const
    {
        return std::abs(qRed(p) - qRed(background_)) > tolerance
            || std::abs(qGreen(p) - qGreen(background_)) > tolerance
            || std::abs(qBlue(p) - qBlue(background_)) > tolerance;
    }

private:
    bool opaque_ = false;
    QRgb background_ = 0;
};

// Grid lines: rows or columns full of content through the whole sheet, one
// or two pixels thick, or a few more when solid; a large sprite fills many
// side by side. Each is marked with its run's thickness.
std::vector<std::uint8_t> grid_lines(const std::vector<int>& content, int length)
{
    const auto full = [&](size_t i) { return content[i] >= kLineShare * length; };
    const auto solid = [&](size_t i) { return content[i] >= kSolidShare * length; };
    std::vector<std::uint8_t> lines(content.size(), 0);
    for (size_t i = 0; i < content.size();) {
        size_t end = i;
        while (end < content.size() && full(end))
            ++end;
        const size_t thickness = end - i;
        bool all_solid = true;
        for (size_t k = i; k < end; ++k)
            all_solid = all_solid && solid(k);
        if (thickness <= kThinLine || (thickness <= kThickestLine && all_solid))
            std::fill(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.begin() + static_cast<std::ptrdiff_t>(end),
                static_cast<std::uint8_t>(thickness));
        i = std::max(end, i + 1);
    }
    return lines;
}

// Sprites drawn half transparent by dithering (every other pixel clear)
// have content runs of a pixel or two: on a sheet where most runs are
// that short, single clear pixels between content are bridged, so that a
// cut through a sprite shows. Judged on sampled rows: dithering covers a
// sheet's sprites alike.
bool dithered(const QImage& image, const Classifier& classifier)
{
    const int w = image.width();
    const int step = std::max(1, image.height() / 256);
    qint64 runs = 0;
    qint64 short_runs = 0;
    for (int y = 0; y < image.height(); y += step) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w;) {
            if (!classifier.content(line[x])) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && classifier.content(line[x]))
                ++x;
            ++runs;
            short_runs += x - start <= 2;
        }
    }
    return short_runs * 2 > runs;
}

void bridge_row(std::vector<std::uint8_t>& row)
{
    const size_t w = row.size();
    for (size_t x = 1; x + 1 < w; ++x)
        if (!row[x] && row[x - 1] == 1 && row[x + 1] == 1)
            row[x] = 2; // bridged: not content that starts the next bridge
    for (size_t x = 0; x < w; ++x)
        row[x] = row[x] != 0;
}

// Whether the content pixels of the line from `start` along `step` (`length`
// pixels) are nearly all of one colour, its first content pixel's: three
// in four for a thin line, all but a few for a thick bar.
bool one_colour(
    const QImage& image, const Classifier& classifier, QPoint start, QPoint step, int length, std::uint8_t thickness)
{
    std::optional<QRgb> reference;
    int content = 0;
    int alike = 0;
    for (int i = 0; i < length; ++i) {
        const QPoint at = start + step * i;
        const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(at.y()))[at.x()];
        if (!classifier.content(p))
            continue;
        ++content;
        if (!reference)
            reference = p;
        alike += std::abs(qRed(p) - qRed(*reference)) + std::abs(qGreen(p) - qGreen(*reference))
                + std::abs(qBlue(p) - qBlue(*reference))
            <= kLineColourSpread;
    }
    return thickness <= kThinLine ? alike * 4 >= content * 3 : alike >= kSolidShare * content;
}

// The runs of content of `row` (1 where content) outside the grid line
// columns: `next_line[x]` and `next_free[x]` are the first line column and
// the first other column from x on.
void add_runs(const std::vector<std::uint8_t>& row, const std::vector<int>& next_line,
    const std::vector<int>& next_free, std::vector<ContentRun>& runs)
{
    const int w = static_cast<int>(row.size());
    for (int x = 0; x < w;) {
        while (x < w && !row[static_cast<size_t>(x)])
            ++x;
        const int start = x;
        while (x < w && row[static_cast<size_t>(x)])
            ++x;
        // The run [start, x) with the line columns in it taken out.
        for (int from = start; from < x;) {
            from = next_free[static_cast<size_t>(from)];
            const int to = std::min(x, next_line[static_cast<size_t>(from)]);
            if (from < to)
                runs.push_back({from, to});
            from = to;
        }
    }
}

// Read in two passes, row by row, so that no mask of the whole sheet is
// held: the first counts each row's and column's content (the grid lines
// are full ones), the second takes each row's runs between the lines.
ContentMap map_of(const QImage& image, const Classifier& classifier)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<int> per_column(static_cast<size_t>(w), 0);
    std::vector<int> per_row(static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int count = 0;
        for (int x = 0; x < w; ++x) {
            const bool on = classifier.content(line[x]);
            count += on;
            per_column[static_cast<size_t>(x)] += on;
        }
        per_row[static_cast<size_t>(y)] = count;
    }
    ContentMap map;
    map.line_column = grid_lines(per_column, h);
    map.line_row = grid_lines(per_row, w);
    // A grid line is drawn in one colour; a band of sprites that touch along
    // a sheet (a herd side by side) is many.
    for (int x = 0; x < w; ++x)
        if (const std::uint8_t thickness = map.line_column[static_cast<size_t>(x)];
            thickness && !one_colour(image, classifier, QPoint(x, 0), QPoint(0, 1), h, thickness))
            map.line_column[static_cast<size_t>(x)] = 0;
    for (int y = 0; y < h; ++y)
        if (const std::uint8_t thickness = map.line_row[static_cast<size_t>(y)];
            thickness && !one_colour(image, classifier, QPoint(0, y), QPoint(1, 0), w, thickness))
            map.line_row[static_cast<size_t>(y)] = 0;
    std::vector<int> next_line(static_cast<size_t>(w) + 1, w);
    std::vector<int> next_free(static_cast<size_t>(w) + 1, w);
    for (int x = w - 1; x >= 0; --x) {
        const bool line = map.line_column[static_cast<size_t>(x)] != 0;
        next_line[static_cast<size_t>(x)] = line ? x : next_line[static_cast<size_t>(x) + 1];
        next_free[static_cast<size_t>(x)] = line ? next_free[static_cast<size_t>(x) + 1] : x;
    }
    const bool bridge = dithered(image, classifier);
    map.width = w;
    map.height = h;
    map.rows.resize(static_cast<size_t>(h));
    std::vector<int> column_steps(static_cast<size_t>(w) + 1, 0);
    std::vector<int> column_spans(static_cast<size_t>(w) + 1, 0);
    map.across_rows.assign(static_cast<size_t>(h), 0);
    std::vector<std::uint8_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        if (map.line_row[static_cast<size_t>(y)] || per_row[static_cast<size_t>(y)] == 0)
            continue; // a grid line, or nothing: empty
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            row[static_cast<size_t>(x)] = classifier.content(line[x]);
        if (bridge)
            bridge_row(row);
        std::vector<ContentRun>& runs = map.rows[static_cast<size_t>(y)];
        add_runs(row, next_line, next_free, runs);
        for (const ContentRun& run : runs) {
            ++column_steps[static_cast<size_t>(run.start) + 1];
            --column_steps[static_cast<size_t>(run.end)];
            ++column_spans[static_cast<size_t>(run.start)];
            --column_spans[static_cast<size_t>(run.end)];
        }
        if (y == 0)
            continue;
        // Overlap of this row's runs with the last one's.
        const std::vector<ContentRun>& above = map.rows[static_cast<size_t>(y) - 1];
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
    map.in_row.assign(static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (const ContentRun& run : map.rows[static_cast<size_t>(y)])
            map.in_row[static_cast<size_t>(y)] += run.end - run.start;
    map.across_columns.assign(static_cast<size_t>(w), 0);
    map.in_column.assign(static_cast<size_t>(w), 0);
    int running = 0;
    int spanning = 0;
    for (int x = 0; x < w; ++x) {
        running += column_steps[static_cast<size_t>(x)];
        spanning += column_spans[static_cast<size_t>(x)];
        map.across_columns[static_cast<size_t>(x)] = x == 0 ? 0 : running;
        map.in_column[static_cast<size_t>(x)] = spanning;
    }
    return map;
}

} // namespace

std::optional<ContentMap> ContentMap::of(const QImage& argb32)
{
    const std::optional<Classifier> classifier = Classifier::of(argb32);
    if (!classifier)
        return std::nullopt;
    return map_of(argb32, *classifier);
}

} // namespace sprite
