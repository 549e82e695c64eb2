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
    // A cycle of four drawn twice down a strip of eight squares: detection,
    // unsure of the cycle and of its halves, weighs the squares.
    // Each frame of the cycle is the pattern moved on by its own step.
    const int steps[] = {0, 11, 3, 20};
    QImage cycle(32, 8 * 32, QImage::Format_ARGB32);
    for (int y = 0; y < cycle.height(); ++y)
        for (int x = 0; x < 32; ++x)
            cycle.setPixel(x, y, pattern[static_cast<size_t>((y % 32 + steps[y / 32 % 4] + x) % 32)]);
    EXPECT_EQ(detect_grid(cycle), std::optional(GridCount{8, 1}));

    // A picture as long as four squares, soft shapes over one another, has
    // no frames.
    QImage picture(4 * 48, 48, QImage::Format_ARGB32);
    picture.fill(qRgb(90, 120, 160));
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < 40; ++k) {
        const QPoint centre(random.bounded(picture.width()), random.bounded(picture.height()));
        QRadialGradient glow(centre, 8 + random.bounded(30));
        glow.setColorAt(0, QColor(random.bounded(256), random.bounded(256), random.bounded(256)));
        glow.setColorAt(1, Qt::transparent);
        painter.setBrush(glow);
        painter.drawRect(picture.rect());
    }
    painter.end();
    EXPECT_EQ(detect_grid(picture), std::nullopt);
}

// Cells far longer than wide whose parts all hold content may hold a few
// unlike tiles each: nothing tells one long figure from several.
TEST(GridConfidence, LongCellsWhosePartsHoldContentAreUnsure)
{
    // 4 rows of 3 opaque tiles of 40 x 40, each column its own colour.
    QImage tiles(3 * 40, 4 * 40, QImage::Format_ARGB32);
    QPainter painter(&tiles);
    const QColor colours[] = {QColor(110, 110, 40), QColor(190, 190, 190), QColor(150, 150, 160)};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            painter.fillRect(c * 40, r * 40, 40, 40, colours[c]);
            painter.fillRect(c * 40 + 12, r * 40 + 12, 16, 16, Qt::black);
        }
    painter.end();
    const GridJudgement rows_of_three = judge_grid(tiles, nullptr, {4, 1});
    EXPECT_EQ(rows_of_three.doubt, GridDoubt::finer) << "confidence " << rows_of_three.confidence;
    EXPECT_EQ(detect_grid(tiles), std::nullopt) << "unlike tiles in flat colours: none, not rows of three";

    // A tall figure in cells about as long as wide stays sure.
    const QImage tall
        = grid_sheet({.rows = 1, .cols = 5, .cell = {40, 90}, .margin = 4}).convertToFormat(QImage::Format_ARGB32);
    const std::optional<ContentMap> map = ContentMap::of(tall);
    ASSERT_TRUE(map);
    EXPECT_EQ(judge_grid(tall, &*map, {1, 5}).doubt, GridDoubt::none);
}

// Hexagons touching at their tips, 60 px apart on a sheet 29 of them wide:
// the 30 cells of 58 px the sheet also divides into cut them, and the
// figures' own pitch takes their place.
TEST(GridConfidence, APitchTwoPixelsOffWithACellMoreLosesToTheFiguresOwn)
{
    QImage hexes(29 * 60, 50, QImage::Format_ARGB32);
    hexes.fill(Qt::black);
    QPainter painter(&hexes);
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < 29; ++k) {
        painter.setBrush(QColor(40 + 7 * k, 80, 200 - 5 * k));
        const QPoint corners[] = {
            {60 * k, 25}, {60 * k + 15, 0}, {60 * k + 44, 0}, {60 * k + 59, 25}, {60 * k + 44, 49}, {60 * k + 15, 49}};
        painter.drawPolygon(corners, 6);
        painter.drawRect(60 * k + 56, 24, 8, 2); // joined to the next at the tips
    }
    painter.end();
    const std::optional<ContentMap> map = ContentMap::of(hexes);
    ASSERT_TRUE(map);
    const GridJudgement judged = judge_grid(hexes, &*map, {1, 30});
    EXPECT_EQ(judged.doubt, GridDoubt::pitch) << "confidence " << judged.confidence;
    EXPECT_EQ(judged.better, std::optional(GridCount{1, 29}));
    EXPECT_EQ(detect_grid(hexes), std::optional(GridCount{1, 29}));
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
