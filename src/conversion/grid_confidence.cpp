// Weighs a grid against the rivals it is most easily mistaken for.

#include "grid_confidence.h"

#include "grid_weighing.h"

#include <utility>

namespace sprite {
namespace {

using namespace weighing;

// The candidate against its rivals along one axis.
void weigh_axis(AxisWeighing w)
{
    weigh_coarser(w);
    weigh_finer(w);
    weigh_elongated(w);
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
