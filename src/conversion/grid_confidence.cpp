// Weighs a grid against the rivals it is most easily mistaken for.

#include "grid_confidence.h"

#include "axis_cuts.h"
#include "grid_evidence.h"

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
        return likeness[key] = unlike(image, down, shift, cross, axis, other, kLikenessSamples);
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
