#include "support/test_images.h"

#include "conversion/sprite_logic.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace sprite {
namespace {

using test::filled;

constexpr Rgb kMagenta{255, 0, 255};

// Two cells of 6 x 4 on transparent black: a magenta 2 x 2 block at (2, 1) in
// the first, one green pixel at (4, 2) in the second. Trimmed, the box is
// x 2..4, y 1..2 (3 x 2).
QImage two_cell_sheet()
{
    QImage sheet = filled({12, 4}, QColor(0, 0, 0, 0));
    QPainter p(&sheet);
    p.fillRect(2, 1, 2, 2, QColor(255, 0, 255));
    p.fillRect(6 + 4, 2, 1, 1, QColor(0, 200, 0));
    return sheet;
}

TEST(StripOrigin, TracesStripPixelsBackToTheSheetBeforeAnyStep)
{
    struct Case {
        const char* name;
        ProcessOptions options;
        QPoint strip_pixel;
        QPoint sheet_pixel;
        Rgb colour;
    };
    const Case cases[] = {
        // Keyed out: the strip stores transparent white, the sheet still magenta.
        {"keyed pixel", {.transparency_settings = {TransparencyMode::color, kMagenta}}, {2, 1}, {2, 1}, kMagenta},
        {"second frame, untrimmed", {}, {6 + 4, 2}, {6 + 4, 2}, Rgb{0, 200, 0}},
        // Trim: frame pixels start at the box's corner inside each cell.
        {"trimmed, first frame", {.trim_padding = true}, {0, 0}, {2, 1}, kMagenta},
        {"trimmed, second frame", {.trim_padding = true}, {3 + 2, 1}, {6 + 4, 2}, Rgb{0, 200, 0}},
        // Resize 6 x 4 to 12 x 8: strip (5, 3) lies over source (2.75, 1.75).
        {"resized", {.resize_target = QSize(12, 8)}, {5, 3}, {2, 1}, kMagenta},
        {"resized, second frame", {.resize_target = QSize(12, 8)}, {12 + 9, 5}, {6 + 4, 2}, Rgb{0, 200, 0}},
        // Shrunk 6 x 4 to 3 x 2: strip (1, 1) lies over source (3, 3).
        {"shrunk", {.resize_target = QSize(3, 2)}, {1, 0}, {3, 1}, kMagenta},
        // Trim to 3 x 2, then 9 x 6: strip (8, 5) is the box's last pixel.
        {"trimmed and resized",
            {.transparency_settings = {TransparencyMode::color, kMagenta},
                .trim_padding = true,
                .resize_target = QSize(9, 6)},
            {9 + 8, 5}, {6 + 4, 2}, Rgb{0, 200, 0}},
    };
    const QImage sheet = two_cell_sheet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = SpriteLogic::process_sheet(sheet, 1, 2, c.options);
        ASSERT_TRUE(result.strip_img.rect().contains(c.strip_pixel));
        EXPECT_EQ(result.origin.sheet_pixel(c.strip_pixel), c.sheet_pixel);
        EXPECT_EQ(result.origin.sheet_colour(c.strip_pixel), c.colour);
    }
}

TEST(StripOrigin, NothingOutsideTheStrip)
{
    const ProcessResult result = SpriteLogic::process_sheet(two_cell_sheet(), 1, 2, {.trim_padding = true});
    const QSize strip = result.strip_img.size();
    for (const QPoint outside : {QPoint(-1, 0), QPoint(0, -1), QPoint(strip.width(), 0), QPoint(0, strip.height())})
        EXPECT_FALSE(result.origin.sheet_colour(outside)) << outside.x() << "," << outside.y();
    EXPECT_FALSE(StripOrigin().sheet_colour(QPoint(0, 0)));
}

// A grid that leaves a remainder: the cells' positions, not the sheet's width
// divided by the frame count, place each frame.
TEST(StripOrigin, CellsOfTheGridNotOfTheSheetsWidth)
{
    QImage sheet = filled({7, 5}, QColor(0, 0, 0));
    sheet.setPixel(3, 2, qRgb(1, 2, 3)); // row 1, column 1 of 2 x 2 cells of 3 x 2
    const ProcessResult result = SpriteLogic::process_sheet(sheet, 2, 2);
    EXPECT_EQ(result.origin.sheet_pixel(QPoint(3 * 3, 0)), QPoint(3, 2));
    EXPECT_EQ(result.origin.sheet_colour(QPoint(3 * 3, 0)), (Rgb{1, 2, 3}));
}

} // namespace
} // namespace sprite
