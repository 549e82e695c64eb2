// Weighs a grid against rivals of its count at another pitch or
// placement: what the figures' like edges, count and repeat tell, and a
// pixel or two of offset and spacing.

#include "grid_weighing.h"

#include "figure_steps.h"
#include "grid_evidence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace sprite::weighing {
namespace {

constexpr double kWholeFigures = 0.75; // a placement cutting nothing over one cutting a line
constexpr double kFarLessCut = 4; // a rival cutting a quarter as much
constexpr double kCutWeight = 10; // a rival cutting 5 % more of the lines is clearly worse
constexpr int kLikeEdgeCellsOwnSize = 3; // the same for cells of their own size, whose pitch nothing else tells
// Cells of their own size whose like edges tell no pitch: the sheet's repeat
// is looked for this far either side of theirs, and is their pitch only
// where it is this much liker than at any other shift there.
constexpr int kRepeatReach = 4;
constexpr double kClearRepeat = 1.1;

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

} // namespace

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

// The pitch the figures tell along the axis, if any: their like edges; a
// figure to a cell whose middles step evenly, where the sheet's size does
// not tell the pitch (cells that do not tile it and, of those of their own
// size, not where the empty rest after them is whole cells: blank frames,
// a figure that vanishes, end such sheets as often); the sheet's repeat for
// cells of their own size, or for cells that cut figures, a figure to a
// cell, where it leaves them whole (blobs in a scrolling texture repeat a
// scroll off the frames' pitch).
std::optional<int> pitch_told(AxisWeighing& w, bool own_size, bool tiles_exactly)
{
    const Axis& axis = w.axis();
    if (!w.map)
        return own_size ? repeat_pitch(w.judge) : std::nullopt;
    if (const std::optional<int> like
        = like_edge_pitch(*w.map, w.judge.down, axis, w.other.axis, own_size ? kLikeEdgeCellsOwnSize : kLikeEdgeCells))
        return like;
    if (!tiles_exactly)
        if (const FigureCentres centres = figure_centres(*w.map, w.judge.down, w.other.axis, axis.count);
            centres.pitch && !(own_size && (w.length - axis.offset) % *centres.pitch == 0))
            if (const std::optional<Placement> whole = placed_at(w, *centres.pitch, axis.count);
                whole && whole->cut == 0)
                return centres.pitch;
    if (own_size)
        return repeat_pitch(w.judge);
    if (cut_cost(w.judge.profile, axis) > 0 && lines_hold_figures(*w.map, w.judge.down, w.other.axis, axis.count))
        if (const std::optional<int> repeat = repeat_pitch(w.judge); repeat && *repeat != axis.pitch())
            if (const std::optional<Placement> whole = placed_at(w, *repeat, axis.count); whole && whole->cut == 0)
                return repeat;
    return std::nullopt;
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
    const bool tiles_exactly = axis.offset == 0 && axis.spacing == 0 && axis.end() == w.length;
    const std::optional<int> edge_pitch = pitch_told(w, own_size, tiles_exactly);
    // Other figures than cells in every line, parted by clear stretches
    // and stepping alike, and not a few to each cell (those are weighed as
    // finer rivals): cells for those figures, where they are whole.
    std::optional<Placement> figures_whole;
    int figures_pitch = 0;
    if (const std::optional<FiguresAlong> figures
        = w.map ? figures_along(*w.map, w.judge.down, w.other.axis, kLikeEdgeCells - 1) : std::nullopt;
        figures && figures->count != axis.count && figures->count % axis.count != 0)
        if (const std::optional<Placement> whole = placed_at(w, figures->pitch, figures->count);
            whole && whole->cut == 0) {
            figures_whole = whole;
            figures_pitch = figures->pitch;
        }
    if (own_size && !edge_pitch && !figures_whole) {
        weigh(w.verdict, 0, GridDoubt::pitch);
        w.verdict.uncorrectable = true;
        w.verdict.better.reset();
    }
    if (!w.map)
        return;
    if (figures_whole) {
        weigh(w.verdict, 0, GridDoubt::pitch);
        (w.judge.down ? w.verdict.edge_pitch.rheight() : w.verdict.edge_pitch.rwidth()) = figures_pitch;
        if (!w.verdict.uncorrectable)
            w.verdict.better = figures_whole->grid;
        return;
    }
    const int told = edge_pitch.value_or(axis.pitch());
    if (told == axis.pitch()) {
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
    const std::optional<Placement> placed = placed_at(w, told, axis.count);
    const std::optional<GridCount> exact = placed ? std::optional(placed->grid) : std::nullopt;
    // Cells tiling the sheet exactly from its corner have the pitch the
    // sheet's size gives; like edges a few pixels off there are figures
    // moving across their cells, unless those cells cut figures that cells
    // at the like edges' pitch leave whole.
    if (tiles_exactly && !own_size) {
        const auto moved = exact ? axes_of(*exact, w.judge.image.size()) : std::nullopt;
        if (!moved || cut_cost(w.judge.profile, w.judge.down ? moved->second : moved->first) > 0)
            return;
        if (cut_cost(w.judge.profile, axis) == 0 && !(w.judge.like(told) < w.judge.like(axis.pitch())))
            return;
    }
    // Where the cut cannot place cells at that pitch, the grid is still wrong.
    weigh(w.verdict, 0, GridDoubt::pitch);
    w.verdict.uncorrectable = w.verdict.uncorrectable || !exact;
    (w.judge.down ? w.verdict.edge_pitch.rheight() : w.verdict.edge_pitch.rwidth()) = told;
    w.verdict.better = w.verdict.uncorrectable ? std::nullopt : exact;
}

// A pixel or two of pitch or placement: every offset and spacing near the
// candidate's, the cells as the cut shares the sheet among them (or at
// their own size). Where no background tells content cuts tell no pixel.
void weigh_near(AxisWeighing& w)
{
    const Axis& axis = w.axis();
    if (!w.map)
        return;
    const bool crossed = most_edges_crossed(w.judge.profile, axis);
    const double own_cut = cut_cost(w.judge.profile, axis);
    double least = 1;
    Axis best = axis;
    // Cells tiling the sheet exactly: so may a pitch a pixel or two off with
    // a cell more or fewer. Where the candidate's edges run through content,
    // a rival cutting far less holds the figures (hexagons touching at
    // their tips).
    if (w.grid.cell.isEmpty() && axis.offset == 0 && axis.spacing == 0 && axis.end() == w.length)
        for (int pitch = axis.pitch() - kNear; pitch <= axis.pitch() + kNear; ++pitch) {
            if (pitch < kSmallestCell || pitch == axis.pitch() || w.length % pitch != 0)
                continue;
            const Axis rival{0, pitch, 0, w.length / pitch};
            if (crossed && cut_cost(w.judge.profile, rival) * kFarLessCut > own_cut)
                continue;
            const double margin = margin_over(w.judge, rival);
            weigh(w.verdict, margin, GridDoubt::pitch);
            if (margin < least) {
                least = margin;
                best = rival;
            }
        }
    // Content running through most of the edges (a texture on a flat colour):
    // an edge cut more or less tells nothing.
    for (int offset = std::max(0, axis.offset - kNear); !crossed && offset <= axis.offset + kNear; ++offset)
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

} // namespace sprite::weighing
