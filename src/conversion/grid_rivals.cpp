// Weighs a grid against rivals of another count: twice its pitch, parts
// of its cells, and an empty rest.

#include "grid_weighing.h"

#include "figure_steps.h"

#include <algorithm>
#include <vector>

namespace sprite::weighing {
namespace {

// Halves of a frame this much less alike than neighbouring frames are not
// frames themselves; halves as alike as frames are.
constexpr double kHalvesAlike = 1.5;
// Twice the pitch wins only where the halves are clearly no frames: this
// much less alike than frames two cells apart (jittered figures that touch
// differ from their neighbours about as much as from the next but one).
constexpr double kHalvesUnlike = 2.0;
constexpr int kSmallestPart = 4 * kSmallestCell; // parts of a cell narrower than this are no rival frames
// A finer grid cutting through a fifth of the lines' content more than the
// candidate's own edges do cuts figures, not a seam between them.
constexpr double kFiguresCutThrough = 0.2;
constexpr double kPartDip = 1.5; // parts that are frames are this much liker a part on than half a part further
constexpr double kRepeatedCycle = 0.4; // how sure frames alike to the pixel leave a grid
constexpr int kMostFramesInACell = 8; // a cell holding this many frames, at most, is a rival
// Cells this many times longer along an axis than across it, whose parts
// each hold content, may as well hold a few frames or tiles side by side:
// figures that long are rare, tiles whose parts differ common.
constexpr double kElongated = 2.5;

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
    if (cuts.empty())
        return 1;
    double crossed = 0;
    double through = 0;
    for (const int at : cuts) {
        crossed += w.judge.profile.cut_at(at);
        if (w.map)
            through += continuity(w.judge.image, *w.map, w.judge.down, at, w.judge.other, kSeam, kContinuitySamples);
    }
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

} // namespace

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

// Cells far longer along the axis than across it, split into a few equal
// parts that each hold content (any part of an opaque sheet does): the
// grid is unsure, as nothing tells one long figure from several unlike ones.
void weigh_elongated(AxisWeighing& w)
{
    const Axis& axis = w.axis();
    const int breadth = w.other.axis.cell;
    if (breadth <= 0 || axis.cell < kElongated * breadth)
        return;
    for (int parts = 2; parts <= kMostFramesInACell; ++parts) {
        const int part = axis.cell / parts;
        if (axis.cell % parts != 0 || part < kSmallestPart)
            continue;
        bool filled = true; // any part of an opaque sheet holds content
        for (int k = 0; w.map && filled && k < axis.count; ++k)
            filled = every_cell_filled(*w.map, w.judge.down, Axis{axis.start_of(k), part, 0, parts}, w.other.axis);
        if (filled) {
            weigh(w.verdict, 0, GridDoubt::finer);
            return;
        }
    }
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

} // namespace sprite::weighing
