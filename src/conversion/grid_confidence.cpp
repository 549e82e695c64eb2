// Weighs a grid against the rivals it is most easily mistaken for.

#include "grid_confidence.h"

#include "axis_cuts.h"
#include "axis_likeness.h"
#include "grid_evidence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

namespace sprite {
namespace {

constexpr double kClearCut = 0.02; // share of content lines a clean cut may cross (stray pixels)
// Halves of a frame this much less alike than neighbouring frames are not
// frames themselves; halves as alike as frames are.
constexpr double kHalvesAlike = 1.5;
// Twice the pitch wins only where the halves are clearly no frames: this
// much less alike than frames two cells apart (jittered figures that touch
// differ from their neighbours about as much as from the next but one).
constexpr double kHalvesUnlike = 2.0;
// Likeness differences below this (a level in one channel on average) are
// noise of the sampling, not a difference between frames.
constexpr double kLikenessFloor = 4;
constexpr double kWholeFigures = 0.75; // a placement cutting nothing over one cutting a line
constexpr double kCutWeight = 10; // a rival cutting 5 % more of the lines is clearly worse
constexpr int kSmallestPart = 4 * kSmallestCell; // parts of a cell narrower than this are no rival frames
constexpr int kSeam = 96; // colours further apart than this (summed over the channels) meet at a seam
constexpr int kContinuitySamples = 512; // lines sampled along a cut, at most
// A finer grid cutting through a fifth of the lines' content more than the
// candidate's own edges do cuts figures, not a seam between them.
constexpr double kFiguresCutThrough = 0.2;
constexpr double kPartDip = 1.5; // parts that are frames are this much liker a part on than half a part further
constexpr double kRepeatedCycle = 0.4; // how sure frames alike to the pixel leave a grid
constexpr int kMostGutter = 6; // px between parts of a cell that may be frames, at most
constexpr int kMostFramesInACell = 8; // a cell holding this many frames, at most, is a rival
constexpr int kLikeEdgeCells = 4; // cells whose like edges may tell the pitch: fewer agree by chance
constexpr int kLikeEdgeCellsOwnSize = 3; // the same for cells of their own size, whose pitch nothing else tells
constexpr int kNear = 2; // px a rival's offset or spacing differs by, at most
// Cells of their own size whose like edges tell no pitch: the sheet's repeat
// is looked for this far either side of theirs, and is their pitch only
// where it is this much liker than at any other shift there.
constexpr int kRepeatReach = 4;
constexpr double kClearRepeat = 1.1;

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// One axis of the grid under judgement: the likeness at each shift, and
// what the content map says along it.
struct AxisJudge : AxisLikeness {
    AxisJudge(const QImage& image, bool down, Axis axis, Axis other, Profile profile)
        : AxisLikeness(image, down, axis, other), profile(std::move(profile))
    { }
    Profile profile;
};

// How clearly the candidate beats a rival on one axis whose cells differ
// only in pitch or placement: by what the rival cuts more. Likeness cannot
// tell a pixel of pitch: figures that drift and textures that scroll are
// liker themselves a little off their frames' pitch. 0.5 where nothing
// tells them apart: the candidate stands.
double margin_over(const AxisJudge& judge, const Axis& rival)
{
    const double own_cut = cut_cost(judge.profile, judge.axis);
    const double rival_cut = cut_cost(judge.profile, rival);
    // The same cells placed a pixel or two apart: where one placement leaves
    // every figure whole and the other cuts a line, the whole one wins.
    if (rival.pitch() == judge.axis.pitch() && (own_cut == 0) != (rival_cut == 0))
        return own_cut == 0 ? kWholeFigures : 1 - kWholeFigures;
    const double more_cut = rival_cut - own_cut;
    if (std::abs(more_cut) <= kClearCut / 4)
        return 0.5;
    return clamp01(0.5 + kCutWeight * more_cut);
}

// Whether content runs through most of the cells' edges inside the sheet:
// a texture on a flat colour, where one edge cut more or less tells nothing.
bool most_edges_crossed(const Profile& profile, const Axis& axis)
{
    int edges = 0;
    int crossed = 0;
    for (int k = 0; k < axis.count; ++k)
        for (const int edge : {axis.start_of(k), axis.start_of(k) + axis.cell})
            if (edge > 0 && edge < static_cast<int>(profile.across.size())) {
                ++edges;
                crossed += profile.cut_at(edge) > kClearCut;
            }
    return crossed * 2 > edges;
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
    std::optional<GridCount> better = {};
    bool uncorrectable = false; // an axis's like edges tell a pitch the cut cannot place
    QSize edge_pitch{0, 0};
};

void weigh(Verdict& verdict, double margin, GridDoubt doubt)
{
    if (margin < verdict.margin) {
        verdict.margin = margin;
        verdict.doubt = doubt;
    }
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

// One axis of the candidate as its rivals are weighed on it.
struct AxisWeighing {
    Verdict& verdict;
    const GridCount& grid;
    AxisJudge& judge;
    AxisJudge& other;
    const ContentMap* map;
    double own_through; // content running on through the candidate's own inner edges
    int length; // the sheet's along this axis

    const Axis& axis() const { return judge.axis; }
};

// Twice the pitch: the candidate's halves must be frames, parted by a clean
// cut or alike as frames are.
void weigh_coarser(AxisWeighing& w)
{
    const Axis& axis = w.axis();
    if (axis.count < 2 || axis.count % 2 != 0)
        return;
    double cost = 0;
    for (int k = 1; k < axis.count; k += 2)
        cost += w.judge.profile.cut_at(axis.start_of(k)) + w.judge.profile.cut_at(axis.start_of(k) - axis.spacing);
    cost /= axis.count;
    const double by_cut = w.map ? clamp01(1 - cost / (2 * kClearCut)) : 0;
    const double halves = w.judge.best_like(axis.pitch(), axis.pitch() / 4);
    const double frames = frames_likeness(w.judge, w.other, 2 * axis.pitch());
    double by_likeness = 0.5; // nothing to compare with
    if (frames >= 0 && halves >= 0)
        by_likeness = clamp01(kHalvesUnlike * (frames + kLikenessFloor) / (halves + kLikenessFloor) / 2);
    weigh(w.verdict, std::max(by_cut, by_likeness), GridDoubt::coarser);
}

// How well cells placed so along the axis hold their figures, best least:
// what their edges cut, then how narrow the clear stretches they lie in
// are (a figure's parts lie closer together than neighbouring figures),
// then how far they moved from `from`.
std::tuple<double, int, int> placement_rank(const Profile& profile, const Axis& placed, const Axis& from)
{
    const std::vector<bool>& filled = profile.filled;
    const int size = static_cast<int>(filled.size());
    const auto clearance = [&](int edge) {
        if (edge <= 0 || edge >= size)
            return size;
        int first = edge;
        int end = edge;
        while (first > 0 && !filled[static_cast<size_t>(first - 1)])
            --first;
        while (end < size && !filled[static_cast<size_t>(end)])
            ++end;
        return end - first;
    };
    int narrowest = size;
    for (int k = 0; k < placed.count; ++k)
        narrowest = std::min({narrowest, clearance(placed.start_of(k)), clearance(placed.start_of(k) + placed.cell)});
    return {cut_cost(profile, placed), -narrowest,
        std::abs(placed.offset - from.offset) + std::abs(placed.spacing - from.spacing)};
}

struct Placement {
    GridCount grid;
    double cut = 0;
};

// `count` cells `pitch` apart along the axis, placed where they hold their figures
// best: as the cut shares the sheet (any offset up to a pitch, gutters up
// to a few pixels), or, where that cannot give the pitch or cuts more,
// at their own size with the axis's spacing. None where they do not fit.
std::optional<Placement> placed_at(const AxisWeighing& w, int pitch, int count)
{
    const Axis& axis = w.judge.axis;
    const Profile& profile = w.judge.profile;
    std::optional<Placement> best;
    std::tuple<double, int, int> best_rank;
    const auto consider = [&](const Axis& placed, const GridCount& grid) {
        const auto rank = placement_rank(profile, placed, axis);
        if (!best || rank < best_rank) {
            best = Placement{grid, std::get<0>(rank)};
            best_rank = rank;
        }
    };
    const GridCount base = w.verdict.better.value_or(w.grid);
    if (w.grid.cell.isEmpty())
        for (int spacing = 0; spacing <= std::max(kMostGutter, axis.spacing + kNear) && spacing < pitch; ++spacing)
            for (int offset = 0; offset <= std::min(w.length, axis.offset + pitch); ++offset) {
                const qint64 room = qint64{w.length} - offset - qint64{count - 1} * spacing;
                if (room < count || room / count + spacing != pitch)
                    continue;
                consider(Axis{offset, pitch - spacing, spacing, count},
                    with_axis(base, w.judge.down, offset, spacing, count));
            }
    if (!best || best->cut > 0) {
        GridCount own = base;
        if (own.cell.isEmpty())
            own.cell = w.judge.down ? QSize(w.other.axis.cell, axis.cell) : QSize(axis.cell, w.other.axis.cell);
        for (int spacing = 0; spacing <= std::max(kMostGutter, axis.spacing + kNear) && spacing < pitch; ++spacing) {
            (w.judge.down ? own.cell.rheight() : own.cell.rwidth()) = pitch - spacing;
            const int last = std::min(w.length - (count * pitch - spacing), axis.offset + pitch);
            for (int offset = 0; offset <= last; ++offset)
                consider(Axis{offset, pitch - spacing, spacing, count},
                    with_axis(own, w.judge.down, offset, spacing, count));
        }
    }
    return best;
}

// Whether a cell of the axis starts or ends at `at`.
bool is_edge_of(const Axis& axis, int at)
{
    for (int k = 0; k < axis.count; ++k)
        if (at == axis.start_of(k) || at == axis.start_of(k) + axis.cell)
            return true;
    return false;
}

// Rival frames finer than the candidate's cells, `part` px apart, parted
// at `cuts` (both sides of a gutter where they have one), their likeness
// taken over their own span, frames where they are within `alike` times
// as alike as the candidate's: how clearly the candidate beats them.
double weigh_parts(
    AxisWeighing& w, AxisLikeness& parts_like, const std::vector<int>& cuts, int part, bool gutters, double alike)
{
    const Axis& axis = w.axis();
    // What the rival's cuts cross, and how much content runs on through
    // them without a seam, beyond what runs on through the candidate's
    // own edges. Gutters must be clear on both sides.
    double crossed = 0;
    double through = 0;
    for (const int at : cuts) {
        crossed += w.judge.profile.cut_at(at);
        if (w.map)
            through += continuity(w.judge.image, *w.map, w.judge.down, at, w.judge.other, kSeam, kContinuitySamples);
    }
    if (cuts.empty())
        return 1;
    crossed /= static_cast<double>(cuts.size());
    through /= static_cast<double>(cuts.size());
    if (gutters && (!w.map || crossed > kClearCut))
        return 1;
    const bool clean = w.map && crossed <= kClearCut;
    const double by_cut = w.map ? clamp01((through - w.own_through) / kFiguresCutThrough) : 0;
    const double halves = parts_like.best_like(part, part / 4);
    const double frames = frames_likeness(w.judge, w.other, axis.pitch());
    // Parts as alike as frames are frames, unless figures run on through
    // their cuts (frames that touch meet at a seam; faint halos that
    // overlap are no figures). Where the cuts cross content, the parts
    // must also be where the sheet repeats, a dip in its likeness: a
    // smooth figure is alike itself a few pixels on too, but no less
    // than half a part further.
    const double further = parts_like.like(part + part / 2);
    const bool repeats = clean || (halves >= 0 && further > 0 && halves * kPartDip <= further);
    double margin = 1;
    if (w.judge.like(axis.pitch()) == 0 && halves > 0)
        margin = std::max(by_cut, kRepeatedCycle); // every cell alike to the pixel: a cycle drawn again
    else if (!repeats || halves < 0)
        margin = 1;
    else if (frames >= 0)
        margin = std::max(by_cut, clamp01((halves + kLikenessFloor) / (alike * (frames + kLikenessFloor)) / 2));
    weigh(w.verdict, margin, GridDoubt::finer);
    return margin;
}

// A half, a third, ... of the pitch: the parts must not be frames, cut
// through or unlike as frames are not. The parts tile the cells, with or
// without gutters, or are where the figures' own stretches put them.
void weigh_finer(AxisWeighing& w)
{
    const Axis& axis = w.axis();
    double least = 1;
    GridCount finest;
    const auto weigh_rival = [&](AxisLikeness& parts_like, const std::vector<int>& cuts, int part, bool gutters,
                                 double alike, const GridCount& grid) {
        if (const double margin = weigh_parts(w, parts_like, cuts, part, gutters, alike); margin < least) {
            least = margin;
            finest = grid;
        }
    };
    for (int parts = 2; parts <= kMostFramesInACell; ++parts)
        for (int gutter = 0; gutter <= kMostGutter; ++gutter) {
            // Parts `gutter` apart: a gutter that fits the cell exactly.
            if (axis.spacing != 0 || (gutter > 0 && (axis.cell + gutter) % parts != 0))
                continue;
            const int part = gutter > 0 ? (axis.cell + gutter) / parts : axis.cell / parts;
            if (part - gutter < kSmallestPart || axis.offset + parts * axis.count * part > w.length + gutter)
                continue;
            // Parts without content are no frames.
            if (w.map
                && !every_cell_filled(
                    *w.map, w.judge.down, Axis{axis.offset, part - gutter, gutter, axis.count * parts}, w.other.axis))
                continue;
            std::vector<int> cuts;
            for (int k = 0; k < axis.count; ++k)
                for (int cut = 1; cut < parts; ++cut) {
                    cuts.push_back(axis.start_of(k) + cut * part);
                    if (gutter > 0)
                        cuts.push_back(axis.start_of(k) + cut * part - gutter);
                }
            GridCount grid = with_axis(w.grid, w.judge.down, axis.offset, gutter, axis.count * parts);
            if (!grid.cell.isEmpty())
                (w.judge.down ? grid.cell.rheight() : grid.cell.rwidth()) = part - gutter;
            weigh_rival(w.judge, cuts, part, gutter > 0, kHalvesAlike, grid);
        }
    // Where the figures' own stretches tell more of them than cells, cells
    // placed to hold them.
    if (w.map)
        if (const std::optional<FiguresAlong> figures
            = figures_along(*w.map, w.judge.down, w.other.axis, kLikeEdgeCells - 1);
            figures && figures->count > axis.count && figures->count % axis.count == 0
            && figures->count / axis.count <= kMostFramesInACell && figures->pitch - kMostGutter >= kSmallestPart)
            if (const std::optional<Placement> placed = placed_at(w, figures->pitch, figures->count); placed)
                if (const auto axes = axes_of(placed->grid, w.judge.image.size())) {
                    const Axis& rival = w.judge.down ? axes->second : axes->first;
                    // Its cuts, both sides of its gutters, but for the candidate's own.
                    std::vector<int> cuts;
                    for (int k = 1; k < rival.count; ++k)
                        for (const int at : {rival.start_of(k), rival.start_of(k) - rival.spacing})
                            if (!is_edge_of(axis, at) && std::find(cuts.begin(), cuts.end(), at) == cuts.end())
                                cuts.push_back(at);
                    AxisLikeness rival_like(w.judge.image, w.judge.down, rival, w.other.axis);
                    // Figures apart and stepping alike are frames unless clearly
                    // unlike, as halves must be for twice their pitch to win.
                    weigh_rival(rival_like, cuts, rival.pitch(), rival.spacing > 0, kHalvesUnlike, placed->grid);
                }
    // The parts that are clearly frames are the better grid.
    if (least < kSureConfidence && !w.verdict.better)
        w.verdict.better = finest;
}

// Whole last slices of empty cells are an empty rest of the sheet that the
// cut shares among the cells: the frames' cells are those before it, at
// their own size. Whether the grid was trimmed so.
bool weigh_empty_rest(AxisWeighing& w)
{
    const Axis& axis = w.axis();
    if (!w.map || axis.count < 2)
        return false;
    const std::vector<bool>& filled_at = w.judge.profile.filled;
    const auto empty = [&](int k) {
        const auto from = filled_at.begin() + std::min<int>(axis.start_of(k), filled_at.size());
        const auto to = filled_at.begin() + std::min<int>(axis.start_of(k) + axis.cell, filled_at.size());
        return std::none_of(from, to, [](bool f) { return f; });
    };
    int filled = axis.count;
    while (filled > 0 && empty(filled - 1))
        --filled;
    if (filled == axis.count)
        return false;
    weigh(w.verdict, 0, GridDoubt::empty_end);
    // Cells tiling the sheet exactly may end on blank frames (a figure that
    // vanishes), or be frames packed from the corner of a larger picture:
    // the frames before the empty cells are taken where at least two of
    // them show their pitch.
    if (filled < (axis.end() >= w.length ? 2 : 1))
        return false;
    if (!w.verdict.uncorrectable) {
        GridCount trimmed = w.verdict.better.value_or(w.grid);
        trimmed.cell = w.grid.cell.isEmpty()
            ? QSize(w.judge.down ? w.other.axis.cell : axis.cell, w.judge.down ? axis.cell : w.other.axis.cell)
            : w.grid.cell;
        (w.judge.down ? trimmed.rows : trimmed.cols) = filled;
        w.verdict.better = trimmed;
    }
    return true;
}

// Where the sheet, moved along the axis, is liker itself than at every
// other shift near the cells' pitch by a clear margin: the frames' pitch
// by their likeness alone (figures that walk or bob keep no like edge).
std::optional<int> repeat_pitch(AxisJudge& judge)
{
    const int pitch = judge.axis.pitch();
    std::optional<int> best;
    double least = -1;
    for (int shift = std::max(kSmallestCell, pitch - kRepeatReach); shift <= pitch + kRepeatReach; ++shift)
        if (const double v = judge.like(shift); v >= 0 && (least < 0 || v < least)) {
            least = v;
            best = shift;
        }
    if (!best)
        return std::nullopt;
    for (int shift = std::max(kSmallestCell, pitch - kRepeatReach); shift <= pitch + kRepeatReach; ++shift)
        if (const double v = judge.like(shift); shift != *best && v >= 0 && v < least * kClearRepeat)
            return std::nullopt;
    return best;
}

// Like edges: where each cell's content ends (or starts) at the same place
// in it, the distance between those places is the pitch. A rival at that
// pitch, as the cut shares the sheet, beats the candidate. Cells of their
// own size take their pitch from the figures alone: it must be told by
// their like edges, from fewer cells than otherwise.
void weigh_like_edges(AxisWeighing& w)
{
    const Axis& axis = w.axis();
    const bool own_size = !w.grid.cell.isEmpty() && axis.count >= 2;
    std::optional<int> edge_pitch = w.map
        ? like_edge_pitch(*w.map, w.judge.down, axis, w.other.axis, own_size ? kLikeEdgeCellsOwnSize : kLikeEdgeCells)
        : std::nullopt;
    if (own_size && !edge_pitch)
        edge_pitch = repeat_pitch(w.judge);
    // Cells that cut figures, a figure to a cell, where the figures' repeat
    // gives a pitch at which they are whole: that pitch. (Blobs in a
    // scrolling texture repeat a scroll off the frames' pitch.)
    if (!edge_pitch && w.map && cut_cost(w.judge.profile, axis) > 0
        && lines_hold_figures(*w.map, w.judge.down, w.other.axis, axis.count))
        if (const std::optional<int> repeat = repeat_pitch(w.judge); repeat && *repeat != axis.pitch())
            if (const std::optional<Placement> whole = placed_at(w, *repeat, axis.count); whole && whole->cut == 0)
                edge_pitch = repeat;
    if (own_size && !edge_pitch) {
        weigh(w.verdict, 0, GridDoubt::pitch);
        w.verdict.uncorrectable = true;
        w.verdict.better.reset();
    }
    if (!w.map)
        return;
    // Other figures than cells in every line, parted by clear stretches
    // and stepping alike, and not a few to each cell (those are weighed as
    // finer rivals): cells for those figures, where they are whole.
    if (const std::optional<FiguresAlong> figures
        = figures_along(*w.map, w.judge.down, w.other.axis, kLikeEdgeCells - 1);
        figures && figures->count != axis.count && figures->count % axis.count != 0)
        if (const std::optional<Placement> whole = placed_at(w, figures->pitch, figures->count);
            whole && whole->cut == 0) {
            weigh(w.verdict, 0, GridDoubt::pitch);
            (w.judge.down ? w.verdict.edge_pitch.rheight() : w.verdict.edge_pitch.rwidth()) = figures->pitch;
            if (!w.verdict.uncorrectable)
                w.verdict.better = whole->grid;
            return;
        }
    if (!edge_pitch || *edge_pitch == axis.pitch()) {
        // The candidate's own pitch: where its cells cut figures that cells
        // placed otherwise leave whole, those are the better grid.
        if (cut_cost(w.judge.profile, axis) == 0)
            return;
        const std::optional<Placement> whole = placed_at(w, axis.pitch(), axis.count);
        if (!whole || whole->cut > 0)
            return;
        weigh(w.verdict, 1 - kWholeFigures, GridDoubt::placement);
        if (!w.verdict.uncorrectable && !w.verdict.better)
            w.verdict.better = whole->grid;
        return;
    }
    const std::optional<Placement> placed = placed_at(w, *edge_pitch, axis.count);
    const std::optional<GridCount> exact = placed ? std::optional(placed->grid) : std::nullopt;
    // Cells tiling the sheet exactly from its corner have the pitch the
    // sheet's size gives; like edges a few pixels off there are figures
    // moving across their cells, unless those cells cut figures that cells
    // at the like edges' pitch leave whole.
    const bool tiles_exactly = axis.offset == 0 && axis.spacing == 0 && axis.end() == w.length;
    if (tiles_exactly && !own_size) {
        const auto moved = exact ? axes_of(*exact, w.judge.image.size()) : std::nullopt;
        if (!moved || cut_cost(w.judge.profile, w.judge.down ? moved->second : moved->first) > 0)
            return;
        if (cut_cost(w.judge.profile, axis) == 0 && !(w.judge.like(*edge_pitch) < w.judge.like(axis.pitch())))
            return;
    }
    // Where the cut cannot place cells at that pitch, the grid is still wrong.
    weigh(w.verdict, 0, GridDoubt::pitch);
    w.verdict.uncorrectable = w.verdict.uncorrectable || !exact;
    (w.judge.down ? w.verdict.edge_pitch.rheight() : w.verdict.edge_pitch.rwidth()) = *edge_pitch;
    w.verdict.better = w.verdict.uncorrectable ? std::nullopt : exact;
}

// A pixel or two of pitch or placement: every offset and spacing near the
// candidate's, the cells as the cut shares the sheet among them (or at
// their own size). Where no background tells content, or where content
// runs through the candidate's own edges (a texture on a flat colour),
// cuts tell no pixel.
void weigh_near(AxisWeighing& w)
{
    const Axis& axis = w.axis();
    if (!w.map || most_edges_crossed(w.judge.profile, axis))
        return;
    double least = 1;
    Axis best = axis;
    for (int offset = std::max(0, axis.offset - kNear); offset <= axis.offset + kNear; ++offset)
        for (int spacing = std::max(0, axis.spacing - kNear); spacing <= axis.spacing + kNear; ++spacing) {
            if (offset == axis.offset && spacing == axis.spacing)
                continue;
            const qint64 room = qint64{w.length} - offset - qint64{axis.count - 1} * spacing;
            if (room < qint64{axis.count} * kSmallestCell)
                continue;
            const Axis rival{
                offset, w.grid.cell.isEmpty() ? static_cast<int>(room / axis.count) : axis.cell, spacing, axis.count};
            if (rival.end() > w.length)
                continue;
            if (rival.pitch() == axis.pitch() && rival.offset == axis.offset)
                continue; // the same cells' starts: only their ends differ
            const double margin = margin_over(w.judge, rival);
            weigh(w.verdict, margin, rival.pitch() != axis.pitch() ? GridDoubt::pitch : GridDoubt::placement);
            if (margin < least) {
                least = margin;
                best = rival;
            }
        }
    // The rival that cuts clearly least is the better grid, unless another
    // correction is already named.
    if (least < kSureConfidence && !w.verdict.uncorrectable && !w.verdict.better)
        w.verdict.better = with_axis(w.grid, w.judge.down, best.offset, best.spacing, best.count);
}

// The candidate against its rivals along one axis.
void weigh_axis(AxisWeighing w)
{
    weigh_coarser(w);
    weigh_finer(w);
    // Like edges are judged on the grid trimmed, once that is judged.
    if (!weigh_empty_rest(w))
        weigh_like_edges(w);
    weigh_near(w);
}

} // namespace

GridJudgement judge_grid(const QImage& image, const ContentMap* map, const GridCount& grid)
{
    GridJudgement judgement;
    const std::optional<std::pair<Axis, Axis>> axes = axes_of(grid, image.size());
    if (!axes)
        return {0, GridDoubt::no_grid};
    AxisJudge across(image, false, axes->first, axes->second, profile_of(map, false, axes->second));
    AxisJudge down(image, true, axes->second, axes->first, profile_of(map, true, axes->first));
    // How much content runs on through the candidate's own inner edges: a
    // cut through the middle of cells only counts beyond that.
    double own_through = 0;
    int inner = 0;
    if (map)
        for (const AxisJudge* judge : {&across, &down})
            for (int k = 1; k < judge->axis.count; ++k, ++inner)
                own_through += continuity(
                    image, *map, judge->down, judge->axis.start_of(k), judge->other, kSeam, kContinuitySamples);
    own_through = inner ? own_through / inner : 0;
    Verdict verdict;
    weigh_axis({verdict, grid, across, down, map, own_through, image.width()});
    weigh_axis({verdict, grid, down, across, map, own_through, image.height()});
    judgement.confidence = verdict.margin;
    judgement.better = verdict.better;
    judgement.edge_pitch = verdict.edge_pitch;
    judgement.doubt = verdict.margin >= kSureConfidence ? GridDoubt::none : verdict.doubt;
    return judgement;
}

} // namespace sprite
