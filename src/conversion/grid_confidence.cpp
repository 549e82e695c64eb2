// Weighs a grid against the rivals it is most easily mistaken for.

#include "grid_confidence.h"

#include "axis_cuts.h"
#include "grid_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace sprite {
namespace {

constexpr double kLikenessSamples = 20000; // points compared a shift, at most
constexpr double kClearCut = 0.02; // share of content lines a clean cut may cross (stray pixels)
// Halves of a frame this much less alike than neighbouring frames are not
// frames themselves; halves as alike as frames are.
constexpr double kHalvesAlike = 1.5;
constexpr double kCutWeight = 10; // a rival cutting 5 % more of the lines is clearly worse
constexpr double kBusyEdges = 5 * kClearCut; // edges cutting this much are no evidence of a pixel
constexpr int kSmallestPart = 4 * kSmallestCell; // parts of a cell narrower than this are no rival frames
constexpr int kLikeEdgeCells = 4; // cells whose like edges may tell the pitch: fewer agree by chance
constexpr int kNear = 2; // px a rival's offset or spacing differs by, at most

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// One axis of a grid: `count` cells of `cell` px, `spacing` apart, after `offset`.
struct Axis {
    int offset = 0;
    int cell = 0;
    int spacing = 0;
    int count = 1;
    int pitch() const { return cell + spacing; }
    int end() const { return offset + count * pitch() - spacing; }
    int start_of(int k) const { return offset + k * pitch(); }
};

// The grid's axes on a sheet of `sheet`; none when no whole cell is left.
std::optional<std::pair<Axis, Axis>> axes_of(const GridCount& grid, QSize sheet)
{
    const QSize cell = GridLayout{grid.rows, grid.cols, grid.offset, grid.spacing}.cell(sheet);
    if (cell.isEmpty())
        return std::nullopt;
    return std::pair{Axis{grid.offset.x(), cell.width(), grid.spacing.width(), grid.cols},
        Axis{grid.offset.y(), cell.height(), grid.spacing.height(), grid.rows}};
}

// Clear pixels are alike whatever colour they carry.
int pixel_distance(QRgb p, QRgb q)
{
    if (qAlpha(p) == 0)
        p = 0;
    if (qAlpha(q) == 0)
        q = 0;
    return std::abs(qAlpha(p) - qAlpha(q)) + std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
        + std::abs(qBlue(p) - qBlue(q));
}

// How unlike the grid's part of the sheet is to itself moved by `shift`
// along one axis and `cross` across it: the mean distance of sampled
// pixels; none (< 0) when the shift leaves less than half a cell to compare.
double unlike(const QImage& image, bool down, int shift, int cross, const Axis& along, const Axis& across)
{
    const int length = along.end() - along.offset - shift;
    const int breadth = across.end() - across.offset - std::abs(cross);
    if (shift <= 0 || length < std::max(1, along.cell / 2) || breadth < std::max(1, across.cell / 2))
        return -1;
    const int step = std::max(1, static_cast<int>(std::sqrt(double(length) * breadth / kLikenessSamples)));
    const int first = across.offset + std::max(0, -cross);
    qint64 sum = 0;
    qint64 count = 0;
    if (down) {
        for (int a = along.offset; a < along.offset + length; a += step) {
            const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(a));
            const auto* q = reinterpret_cast<const QRgb*>(image.constScanLine(a + shift));
            for (int b = first; b < first + breadth; b += step, ++count)
                sum += pixel_distance(p[b], q[b + cross]);
        }
    } else {
        for (int b = first; b < first + breadth; b += step) {
            const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(b));
            const auto* q = reinterpret_cast<const QRgb*>(image.constScanLine(b + cross));
            for (int a = along.offset; a < along.offset + length; a += step, ++count)
                sum += pixel_distance(p[a], q[a + shift]);
        }
    }
    return count ? double(sum) / double(count) : -1;
}

// What the content map says along one axis, within the grid's breadth
// (a band beside the grid is not its content): at each position, the
// lines whose content runs from the position before into it.
struct Profile {
    std::vector<int> across;
    std::vector<bool> filled; // [position]: content there within the grid's breadth
    int lines = 1; // lines across holding content
    double cut_at(int edge) const
    {
        if (edge <= 0 || edge >= static_cast<int>(across.size()))
            return 0;
        return double(across[static_cast<size_t>(edge)]) / lines;
    }
};

Profile profile_of(const ContentMap* map, bool down, const Axis& breadth)
{
    Profile profile;
    if (!map)
        return profile;
    const int length = down ? map->height : map->width;
    profile.across.assign(static_cast<size_t>(length) + 1, 0);
    std::vector<bool> holds(static_cast<size_t>(down ? map->width : map->height), false);
    const auto row_runs = [&](int y) -> const std::vector<ContentRun>& { return map->rows[static_cast<size_t>(y)]; };
    if (!down) {
        // Each run covers the positions after its first pixel.
        for (int y = breadth.offset; y < breadth.end(); ++y)
            for (const ContentRun& run : row_runs(y))
                if (run.end - run.start >= 2) {
                    ++profile.across[static_cast<size_t>(run.start) + 1];
                    --profile.across[static_cast<size_t>(run.end)];
                }
        for (int y = breadth.offset; y < breadth.end(); ++y)
            holds[static_cast<size_t>(y)] = !row_runs(y).empty();
        for (size_t x = 1; x < profile.across.size(); ++x)
            profile.across[x] += profile.across[x - 1];
    } else {
        // Columns whose content runs from row y - 1 into row y: the overlap
        // of the two rows' runs, within the grid's columns.
        const int from = breadth.offset;
        const int to = breadth.end();
        for (int y = 1; y < map->height; ++y) {
            const auto& above = row_runs(y - 1);
            const auto& here = row_runs(y);
            int overlap = 0;
            for (size_t i = 0, j = 0; i < here.size() && j < above.size();) {
                overlap += std::max(
                    0, std::min({here[i].end, above[j].end, to}) - std::max({here[i].start, above[j].start, from}));
                if (here[i].end < above[j].end)
                    ++i;
                else
                    ++j;
            }
            profile.across[static_cast<size_t>(y)] = overlap;
        }
        for (int y = 0; y < map->height; ++y)
            for (const ContentRun& run : row_runs(y))
                for (int x = std::max(run.start, from); x < std::min(run.end, to); ++x)
                    holds[static_cast<size_t>(x)] = true;
    }
    profile.across.pop_back();
    profile.filled.assign(static_cast<size_t>(length), false);
    if (!down) {
        for (int y = breadth.offset; y < breadth.end(); ++y)
            for (const ContentRun& run : row_runs(y))
                std::fill(profile.filled.begin() + run.start, profile.filled.begin() + run.end, true);
    } else {
        for (int y = 0; y < map->height; ++y)
            for (const ContentRun& run : row_runs(y))
                if (run.start < breadth.end() && run.end > breadth.offset) {
                    profile.filled[static_cast<size_t>(y)] = true;
                    break;
                }
    }
    profile.lines = std::max<int>(1, static_cast<int>(std::count(holds.begin(), holds.end(), true)));
    return profile;
}

// The mean share of content lines the cells' edges cut: every edge of
// every cell, on the sheet's inside.
double cut_cost(const Profile& profile, const Axis& axis)
{
    double cost = 0;
    int edges = 0;
    for (int k = 0; k < axis.count; ++k)
        for (const int edge : {axis.start_of(k), axis.start_of(k) + axis.cell}) {
            cost += profile.cut_at(edge);
            ++edges;
        }
    return edges ? cost / edges : 0;
}

// The pitch that cells' like edges tell: the distance from where one
// cell's content ends to where the next one's does (or from start to
// start), when all neighbours agree on it; none when they do not.
std::optional<int> like_edge_pitch(const Profile& profile, const Axis& axis)
{
    const int length = static_cast<int>(profile.filled.size());
    std::vector<int> firsts;
    std::vector<int> lasts;
    for (int k = 0; k < axis.count; ++k) {
        int first = -1;
        int last = -1;
        for (int at = axis.start_of(k); at < std::min(length, axis.start_of(k) + axis.pitch()); ++at)
            if (profile.filled[static_cast<size_t>(at)]) {
                first = first < 0 ? at : first;
                last = at;
            }
        if (first < 0)
            return std::nullopt; // an empty cell tells nothing
        firsts.push_back(first);
        lasts.push_back(last);
    }
    const auto agreed = [](const std::vector<int>& edges) -> std::optional<int> {
        const int step = edges[1] - edges[0];
        for (size_t k = 2; k < edges.size(); ++k)
            if (edges[k] - edges[k - 1] != step)
                return std::nullopt;
        return step;
    };
    // Figures that breathe keep their centres: twice a centre is first + last.
    std::vector<int> centres(firsts.size());
    for (size_t k = 0; k < firsts.size(); ++k)
        centres[k] = firsts[k] + lasts[k];
    std::optional<int> by_centre = agreed(centres);
    if (by_centre) {
        if (*by_centre % 2 != 0)
            by_centre.reset();
        else
            *by_centre /= 2;
    }
    std::optional<int> told;
    for (const std::optional<int>& pitch : {agreed(lasts), agreed(firsts), by_centre})
        if (pitch) {
            if (told && *told != *pitch)
                return std::nullopt;
            told = pitch;
        }
    return told;
}

// One axis of the grid under judgement, with the likeness at each shift
// asked, kept.
struct AxisJudge {
    const QImage& image;
    bool down;
    Axis axis;
    Axis other;
    Profile profile;
    std::map<std::pair<int, int>, double> likeness = {};

    double like(int shift, int cross = 0)
    {
        const auto key = std::pair{shift, cross};
        const auto known = likeness.find(key);
        if (known != likeness.end())
            return known->second;
        return likeness[key] = unlike(image, down, shift, cross, axis, other);
    }

    // The likeness of the best repeat within `reach` of `shift`, along and
    // across: frames that scroll or drift repeat a little off their pitch.
    // None (< 0) when no shift there leaves enough to compare.
    double best_like(int shift, int reach)
    {
        const int cross_reach = std::min(reach, other.cell / 4);
        const int step = std::max(1, reach / 4);
        const int cross_step = std::max(1, cross_reach / 4);
        std::pair<int, int> best_at{shift, 0};
        double best = -1;
        const auto try_at = [&](int at, int cross) {
            const double v = like(at, cross);
            if (v >= 0 && (best < 0 || v < best)) {
                best = v;
                best_at = {at, cross};
            }
        };
        for (int at = shift - reach; at <= shift + reach; at += step)
            for (int cross = -cross_reach; cross <= cross_reach; cross += cross_step)
                try_at(at, cross);
        try_at(shift, 0);
        const auto [at0, cross0] = best_at;
        for (int at = at0 - step + 1; at < at0 + step; ++at)
            for (int cross = cross0 - cross_step + 1; cross < cross0 + cross_step; ++cross)
                try_at(at, cross);
        return best;
    }
};

// How clearly the candidate beats a rival on one axis whose cells differ
// only in pitch or placement: by what the rival cuts more. Likeness cannot
// tell a pixel of pitch: figures that drift and textures that scroll are
// liker themselves a little off their frames' pitch. 0.5 where nothing
// tells them apart: the candidate stands.
double margin_over(const AxisJudge& judge, const Axis& rival)
{
    const double more_cut = cut_cost(judge.profile, rival) - cut_cost(judge.profile, judge.axis);
    if (std::abs(more_cut) <= kClearCut / 4)
        return 0.5;
    return clamp01(0.5 + kCutWeight * more_cut);
}

// The likeness of neighbouring frames `pitch` apart along this axis, or
// where a frame has no neighbour there, along the other axis. None (< 0)
// when neither can be had.
double frames_likeness(AxisJudge& judge, AxisJudge& other, int pitch)
{
    const double here = judge.best_like(pitch, pitch / 4);
    if (here >= 0 || other.axis.count < 2)
        return here;
    return other.best_like(other.axis.pitch(), other.axis.pitch() / 4);
}

struct Verdict {
    double margin = 1;
    GridDoubt doubt = GridDoubt::none;
    std::optional<GridCount> rival;
    std::optional<GridCount> exact = {};
};

void weigh(Verdict& verdict, double margin, GridDoubt doubt, const GridCount& rival)
{
    if (margin < verdict.margin)
        verdict = Verdict{margin, doubt, rival, verdict.exact};
}

GridCount with_axis(GridCount grid, bool down, int offset, int spacing, int count)
{
    if (down) {
        grid.offset.setY(offset);
        grid.spacing.setHeight(spacing);
        grid.rows = count;
    } else {
        grid.offset.setX(offset);
        grid.spacing.setWidth(spacing);
        grid.cols = count;
    }
    return grid;
}

// The candidate against its rivals along one axis.
void weigh_axis(Verdict& verdict, const GridCount& grid, AxisJudge& judge, AxisJudge& other, double own_cut,
    bool has_map, QSize sheet)
{
    const Axis& axis = judge.axis;
    const int length = judge.down ? sheet.height() : sheet.width();
    // Twice the pitch: the candidate's halves must be frames, parted by a
    // clean cut or alike as frames are.
    if (axis.count >= 2 && axis.count % 2 == 0) {
        double cost = 0;
        for (int k = 1; k < axis.count; k += 2)
            cost += judge.profile.cut_at(axis.start_of(k)) + judge.profile.cut_at(axis.start_of(k) - axis.spacing);
        cost /= axis.count;
        const double by_cut = has_map ? clamp01(1 - cost / (2 * kClearCut)) : 0;
        const double halves = judge.best_like(axis.pitch(), axis.pitch() / 4);
        const double frames = frames_likeness(judge, other, 2 * axis.pitch());
        double by_likeness = 0.5; // nothing to compare with
        if (frames > 0 && halves >= 0)
            by_likeness = halves > 0 ? clamp01(kHalvesAlike * frames / halves / 2) : 1;
        else if (frames == 0 && halves > 0)
            by_likeness = 0; // the coarser frames are alike to the pixel, the halves not
        weigh(verdict, std::max(by_cut, by_likeness), GridDoubt::coarser,
            with_axis(grid, judge.down, axis.offset, axis.spacing, axis.count / 2));
    }
    // A half or a third of the pitch: the parts must not be frames, cut
    // through or unlike as frames are not.
    for (const int parts : {2, 3}) {
        const int part = axis.cell / parts;
        if (axis.spacing != 0 || part < kSmallestPart || axis.offset + parts * axis.count * part > length)
            continue;
        double cost = 0;
        for (int k = 0; k < axis.count; ++k)
            for (int cut = 1; cut < parts; ++cut)
                cost += judge.profile.cut_at(axis.start_of(k) + cut * part);
        cost /= axis.count * (parts - 1);
        const double by_cut = has_map ? clamp01((cost - own_cut) / (2 * kClearCut)) : 0;
        const double halves = judge.best_like(part, part / 4);
        const double frames = frames_likeness(judge, other, axis.pitch());
        double by_likeness = 1;
        if (frames > 0 && halves >= 0)
            by_likeness = clamp01(halves / (kHalvesAlike * frames) / 2);
        else if (frames == 0)
            by_likeness = halves > 0 ? 1 : 0;
        weigh(verdict, std::max(by_cut, by_likeness), GridDoubt::finer,
            with_axis(grid, judge.down, axis.offset, 0, axis.count * parts));
    }
    // Like edges: where each cell's content ends (or starts) at the same
    // place in it, the distance between those places is the pitch. A rival
    // at that pitch, as the cut shares the sheet, beats the candidate.
    const std::optional<int> edge_pitch
        = has_map && axis.count >= kLikeEdgeCells ? like_edge_pitch(judge.profile, axis) : std::nullopt;
    if (edge_pitch && *edge_pitch != axis.pitch()) {
        for (int offset = std::max(0, axis.offset - kNear); offset <= axis.offset + kNear; ++offset)
            for (int spacing = std::max(0, axis.spacing - kNear); spacing <= axis.spacing + kNear; ++spacing) {
                const qint64 room = qint64{length} - offset - qint64{axis.count - 1} * spacing;
                if (room >= axis.count && room / axis.count + spacing == *edge_pitch) {
                    const GridCount exact
                        = with_axis(verdict.exact.value_or(grid), judge.down, offset, spacing, axis.count);
                    weigh(verdict, 0, GridDoubt::pitch, exact);
                    verdict.exact = exact;
                    offset = axis.offset + kNear; // one such rival is enough
                    break;
                }
            }
    }
    // A pixel or two of pitch or placement: every offset and spacing near
    // the candidate's, the cells as the cut shares the sheet among them.
    // Where no background tells content, or where content runs through the
    // candidate's own edges (a texture on a flat colour), cuts tell no pixel.
    if (!has_map || cut_cost(judge.profile, axis) > kBusyEdges)
        return;
    for (int offset = std::max(0, axis.offset - kNear); offset <= axis.offset + kNear; ++offset)
        for (int spacing = std::max(0, axis.spacing - kNear); spacing <= axis.spacing + kNear; ++spacing) {
            if (offset == axis.offset && spacing == axis.spacing)
                continue;
            const qint64 room = qint64{length} - offset - qint64{axis.count - 1} * spacing;
            if (room < qint64{axis.count} * kSmallestCell)
                continue;
            const Axis rival{offset, static_cast<int>(room / axis.count), spacing, axis.count};
            if (rival.pitch() == axis.pitch() && rival.offset == axis.offset)
                continue; // the same cells' starts: only their ends differ
            weigh(verdict, margin_over(judge, rival),
                rival.pitch() != axis.pitch() ? GridDoubt::pitch : GridDoubt::placement,
                with_axis(grid, judge.down, offset, spacing, axis.count));
        }
}

} // namespace

GridJudgement judge_grid(const QImage& image, const ContentMap* map, const GridCount& grid)
{
    GridJudgement judgement;
    const std::optional<std::pair<Axis, Axis>> axes = axes_of(grid, image.size());
    if (!axes)
        return {0, GridDoubt::no_grid, std::nullopt};
    AxisJudge across{image, false, axes->first, axes->second, profile_of(map, false, axes->second)};
    AxisJudge down{image, true, axes->second, axes->first, profile_of(map, true, axes->first)};
    // What the candidate's own inner edges cut: a cut through the middle
    // of cells only counts beyond that (tiles that fill their cells).
    double own_cut = 0;
    int inner = 0;
    for (const AxisJudge* judge : {&across, &down})
        for (int k = 1; k < judge->axis.count; ++k, ++inner)
            own_cut += judge->profile.cut_at(judge->axis.start_of(k));
    own_cut = inner ? own_cut / inner : 0;
    Verdict verdict;
    weigh_axis(verdict, grid, across, down, own_cut, map != nullptr, image.size());
    weigh_axis(verdict, grid, down, across, own_cut, map != nullptr, image.size());
    judgement.confidence = verdict.margin;
    judgement.rival = verdict.rival;
    judgement.exact = verdict.exact;
    judgement.doubt = verdict.margin >= kSureConfidence ? GridDoubt::none : verdict.doubt;
    return judgement;
}

} // namespace sprite
