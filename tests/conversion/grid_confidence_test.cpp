#include "support/grid_sheets.h"

#include "conversion/content_map.h"
#include "conversion/grid_confidence.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace sprite {
namespace {

using test::grid_sheet;
using test::SheetLook;

struct Rival {
    const char* name;
    GridCount candidate;
    GridDoubt doubt; // none: the candidate is sure
};

// The true grid of a sheet is sure; the grids it is most easily mistaken
// for each lose to it, for the reason that tells them apart.
TEST(GridConfidence, TheTrueGridBeatsItsNearRivals)
{
    // 3 x 4 cells of 40 x 36, each sprite with 6 px of margin.
    const QImage sheet
        = grid_sheet({.rows = 3, .cols = 4, .cell = {40, 36}, .margin = 6}).convertToFormat(QImage::Format_ARGB32);
    const std::optional<ContentMap> map = ContentMap::of(sheet);
    ASSERT_TRUE(map);
    const Rival rivals[] = {
        {"the true grid", {3, 4}, GridDoubt::none},
        // Two frames a cell: the halves are frames, parted by a clean cut.
        {"twice the pitch across", {3, 2}, GridDoubt::finer},
        // Cuts through every figure, whose halves are no frames.
        {"half the pitch across", {3, 8}, GridDoubt::coarser},
        // Twice as many cells as figures down, the figures parted by clear
        // rows: their own step is the pitch.
        {"half the pitch down", {6, 4}, GridDoubt::pitch},
        // Cells of 39 after a 2 px margin: every figure still whole, but
        // the figures' like edges are 40 apart.
        {"a pitch a pixel off", {3, 4, {2, 0}, {0, 0}}, GridDoubt::pitch},
    };
    for (const Rival& rival : rivals) {
        const GridJudgement judged = judge_grid(sheet, &*map, rival.candidate);
        EXPECT_EQ(judged.doubt, rival.doubt) << rival.name << ", confidence " << judged.confidence;
        EXPECT_EQ(judged.confidence >= kSureConfidence, rival.doubt == GridDoubt::none) << rival.name;
    }
}

// Where no background tells content (an opaque texture), the halves'
// likeness alone tells a frame from two.
TEST(GridConfidence, AnOpaqueTextureIsJudgedByLikenessAlone)
{
    // A row of 6 frames of 32 px: an opaque stripe pattern scrolling 2 px a
    // frame, so each frame repeats its neighbour shifted, never its halves.
    QImage sheet(6 * 32, 32, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    std::vector<QRgb> pattern(32);
    for (QRgb& p : pattern)
        p = qRgb(random.bounded(256), random.bounded(256), random.bounded(256));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < sheet.width(); ++x)
            sheet.setPixel(x, y, pattern[static_cast<size_t>((x % 32 + 2 * (x / 32) + y) % 32)]);
    EXPECT_EQ(judge_grid(sheet, nullptr, {1, 6}).doubt, GridDoubt::none);
    EXPECT_EQ(judge_grid(sheet, nullptr, {1, 3}).doubt, GridDoubt::finer) << "two frames a cell are alike halves";
    EXPECT_EQ(judge_grid(sheet, nullptr, {1, 12}).doubt, GridDoubt::coarser);

    // A cycle of three frames drawn twice: the two halves are alike to the
    // pixel, which says the cycle repeats, not that each half is a frame.
    QImage twice(6 * 32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < twice.width(); ++x)
            twice.setPixel(x, y, pattern[static_cast<size_t>((x % 32 + 2 * (x / 32 % 3) + y) % 32)]);
    EXPECT_EQ(judge_grid(twice, nullptr, {1, 2}).doubt, GridDoubt::finer);
}

// Detection answers a sure grid, or none with its best guess and why.
TEST(GridConfidence, DetectionGivesAGridOnlyWhenSure)
{
    const GridFinding clean = find_grid(grid_sheet({.rows = 2, .cols = 5, .cell = {48, 40}}));
    ASSERT_TRUE(clean.grid);
    EXPECT_EQ(*clean.grid, (GridCount{2, 5}));
    EXPECT_FALSE(clean.guess);
    EXPECT_EQ(clean.doubt, GridDoubt::none);
    EXPECT_GE(clean.confidence, kSureConfidence);
    EXPECT_EQ(detect_grid(grid_sheet({.rows = 2, .cols = 5, .cell = {48, 40}})), clean.grid);
}

} // namespace
} // namespace sprite
