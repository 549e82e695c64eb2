#include "support/test_images.h"

#include "conversion/grid_layout.h"
#include "conversion/sprite_logic.h"
#include "image/core_errors.h"

#include <gtest/gtest.h>

namespace sprite::grid_layout {
namespace {

// A sheet whose every pixel tells where it is: cells are told apart, and a
// frame cut one pixel off shows it.
QImage numbered_sheet(QSize size)
{
    QImage sheet(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            sheet.setPixel(x, y, qRgba(x % 256, y % 256, (x / 256) * 16 + y / 256, 255));
    return sheet;
}

// Counts, or a frame size, with an offset and spacing: every frame is the
// sheet's pixels at the cell the test computes itself.
TEST(GridLayout, CutsTheCellsWhereTheyAre)
{
    const struct {
        const char* name;
        QSize sheet;
        GridLayout grid;
        QSize cell; // expected
    } cases[] = {
        {"plain", {40, 30}, {3, 4, {}, {0, 0}}, {10, 10}},
        {"rest dropped", {43, 31}, {3, 4, {}, {0, 0}}, {10, 10}},
        {"offset", {50, 34}, {3, 4, {10, 4}, {0, 0}}, {10, 10}},
        {"spacing", {49, 34}, {3, 4, {}, {3, 2}}, {10, 10}},
        {"offset and spacing, rest dropped", {64, 41}, {3, 4, {7, 3}, {4, 5}}, {11, 9}},
        {"spacing across only", {23, 8}, {1, 2, {}, {3, 0}}, {10, 8}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.grid.cell(c.sheet), c.cell) << c.name;
        const QImage sheet = numbered_sheet(c.sheet);
        ProcessOptions options;
        options.offset = c.grid.offset;
        options.spacing = c.grid.spacing;
        const FrameList frames = SpriteLogic::prepare_frames(sheet, c.grid.rows, c.grid.cols, options);
        ASSERT_EQ(frames.size(), size_t(c.grid.rows * c.grid.cols)) << c.name;
        for (int r = 0; r < c.grid.rows; ++r)
            for (int col = 0; col < c.grid.cols; ++col) {
                const QRect expected(c.grid.offset.x() + col * (c.cell.width() + c.grid.spacing.width()),
                    c.grid.offset.y() + r * (c.cell.height() + c.grid.spacing.height()), c.cell.width(),
                    c.cell.height());
                const QImage& frame = frames[size_t(r * c.grid.cols + col)];
                EXPECT_EQ(frame.convertToFormat(QImage::Format_ARGB32), sheet.copy(expected))
                    << c.name << " cell " << r << "," << col;
            }
        // The eyedropper's way back from the strip lands on the same pixels.
        const ProcessResult result = SpriteLogic::process_sheet(sheet, c.grid.rows, c.grid.cols, options);
        const int last = c.grid.rows * c.grid.cols - 1;
        const QPoint inside(c.cell.width() - 1, c.cell.height() - 1);
        EXPECT_EQ(result.origin.sheet_pixel(QPoint(last * c.cell.width(), 0) + inside),
            std::optional(c.grid.cell_rect(last, c.cell).topLeft() + inside))
            << c.name;
    }
}

TEST(GridLayout, AFrameSizeFitsAsManyCellsAsTheSheetHolds)
{
    const struct {
        QSize sheet, frame;
        QPoint offset;
        QSize spacing;
        int rows, cols;
    } cases[] = {
        {{100, 50}, {20, 25}, {}, {0, 0}, 2, 5},
        {{100, 50}, {20, 25}, {5, 0}, {0, 0}, 2, 4},
        {{100, 50}, {20, 20}, {2, 2}, {4, 4}, 2, 4}, // 2 + 4 x 20 + 3 x 4 = 94 across
        {{10, 10}, {20, 20}, {}, {0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        const GridLayout grid = GridLayout::fitting(c.sheet, c.frame, c.offset, c.spacing);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(grid.cols, c.cols);
        if (grid.rows > 0 && grid.cols > 0) {
            const QRect last = grid.cell_rect(grid.rows * grid.cols - 1, c.frame);
            EXPECT_LE(last.right(), c.sheet.width() - 1);
            EXPECT_LE(last.bottom(), c.sheet.height() - 1);
        }
    }
}

// An offset or spacing that leaves no whole cell is refused with the reason.
TEST(GridLayout, NoWholeCellLeftIsRefused)
{
    const QImage sheet = numbered_sheet({40, 30});
    ProcessOptions options;
    options.offset = QPoint(38, 0);
    try {
        SpriteLogic::prepare_frames(sheet, 1, 4, options);
        ADD_FAILURE() << "cut with no whole cell";
    } catch (const InputError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::no_whole_cell);
        EXPECT_NE(std::string(e.what()).find("offset 38,0"), std::string::npos) << e.what();
    }
    options.offset = QPoint();
    options.spacing = QSize(0, 20);
    EXPECT_THROW(SpriteLogic::prepare_frames(sheet, 3, 1, options), InputError);
    // Without an offset or spacing, a grid finer than the sheet says so as before.
    try {
        SpriteLogic::prepare_frames(sheet, 1, 41, {});
        ADD_FAILURE() << "cut a grid finer than the sheet";
    } catch (const InputError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::grid_finer_than_sheet);
    }
}

} // namespace
} // namespace sprite::grid_layout
