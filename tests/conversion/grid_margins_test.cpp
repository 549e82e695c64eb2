#include "conversion/grid_detection.h"
#include "conversion/grid_layout.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace sprite {
namespace {

// A sheet drawn from its parts: figures (ellipses filling their boxes, in
// reading order), separator lines and a title band, which no cell may hold.
struct DrawnSheet {
    QImage image;
    std::vector<QRect> figures;
    std::vector<QRect> not_cells;
};

struct Layout {
    QSize sheet;
    QColor background;
    QPoint first; // the first cell's corner
    QSize cell;
    QSize gap; // between cells
    int rows;
    int cols;
    int inset; // figures inside their cells
    int line = 0; // separator lines this thick in the gaps (and around, with `lines_around`)
    bool lines_around = false;
    QRect band; // a title band, if any
};

// The pixels drawn within `box` (an ellipse's rows at its very top and
// bottom may hold none): what a cell must hold whole.
QRect drawn_box(const QImage& image, QRect box)
{
    const QRgb background = image.pixel(0, 0);
    QRect drawn;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.pixel(x, y) != background)
                drawn |= QRect(x, y, 1, 1);
    return drawn;
}

DrawnSheet draw(const Layout& l)
{
    DrawnSheet sheet{QImage(l.sheet, QImage::Format_ARGB32), {}, {}};
    sheet.image.fill(l.background);
    QPainter painter(&sheet.image);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < l.rows * l.cols; ++i) {
        const QPoint at = l.first
            + QPoint(
                (i % l.cols) * (l.cell.width() + l.gap.width()), (i / l.cols) * (l.cell.height() + l.gap.height()));
        const QRect figure = QRect(at, l.cell).adjusted(l.inset, l.inset, -l.inset, -l.inset);
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 200, 180));
        painter.drawEllipse(figure);
        sheet.figures.push_back(figure);
    }
    if (l.line > 0) {
        const auto line_at = [&](QRect r) {
            painter.fillRect(r, QColor(20, 20, 20));
            sheet.not_cells.push_back(r);
        };
        for (int c = l.lines_around ? 0 : 1; c <= (l.lines_around ? l.cols : l.cols - 1); ++c)
            line_at(QRect(l.first.x() + c * (l.cell.width() + l.gap.width()) - l.line, 0, l.line, l.sheet.height()));
        for (int r = l.lines_around ? 0 : 1; r <= (l.lines_around ? l.rows : l.rows - 1); ++r)
            line_at(QRect(0, l.first.y() + r * (l.cell.height() + l.gap.height()) - l.line, l.sheet.width(), l.line));
    }
    if (!l.band.isNull()) {
        // Letters of a title: blocks with narrow gaps.
        for (int x = l.band.left(); x < l.band.right(); x += 9)
            painter.fillRect(QRect(x, l.band.top(), 7, l.band.height()).intersected(l.band), QColor(90, 40, 40));
        sheet.not_cells.push_back(l.band);
    }
    return sheet;
}

// Sheets with margins, a title band and separator lines: the grid found cuts
// every figure whole into its own cell at the figures' own pitch, and no line
// or band falls inside a cell. Where rows and columns cannot place the cells (an empty rest at the
// right as wide as the count or wider), the cells keep their own size.
TEST(DetectGrid, FindsCellsAfterMarginsBandsAndBetweenLines)
{
    const QColor clear(0, 0, 0, 0);
    const struct {
        const char* name;
        Layout layout;
        bool none; // rows and columns cannot place these cells
    } cases[] = {
        {"lines around and between", {{156, 94}, Qt::white, {1, 1}, {30, 30}, {1, 1}, 3, 5, 4, 1, true}, false},
        {"two-pixel lines between", {{134, 66}, Qt::white, {0, 0}, {32, 32}, {2, 2}, 2, 4, 3, 2, false}, false},
        {"solid bars five pixels thick", {{175, 85}, Qt::white, {0, 0}, {40, 40}, {5, 5}, 2, 4, 6, 5, false}, false},
        {"lines between, on transparency", {{126, 126}, clear, {0, 0}, {30, 30}, {2, 2}, 4, 4, 5, 2, false}, false},
        {"a title band above", {{160, 104}, clear, {0, 24}, {40, 40}, {0, 0}, 2, 4, 4, 0, false, {8, 2, 144, 12}},
            false},
        {"a band on an opaque sheet",
            {{192, 130}, QColor(40, 120, 200), {0, 34}, {48, 48}, {0, 0}, 2, 4, 6, 0, false, {4, 4, 180, 18}}, false},
        {"a margin left and above", {{175, 134}, clear, {12, 12}, {40, 40}, {0, 0}, 3, 4, 5}, false},
        {"a band left of two rows", {{184, 80}, clear, {24, 0}, {40, 40}, {0, 0}, 2, 4, 5, 0, false, {4, 4, 10, 72}},
            false},
        {"a band left of four rows",
            {{96, 144}, Qt::white, {24, 0}, {36, 36}, {0, 0}, 4, 2, 4, 0, false, {4, 10, 7, 100}}, false},
        // An empty rest as wide as the count: cells of their own size.
        {"margins and gutters", {{160, 120}, clear, {10, 10}, {32, 32}, {4, 4}, 3, 4, 0}, false},
        // Tiles filling their cells, two pixels apart on the sheet's own colour.
        {"tiles a thin gutter apart", {{200, 134}, QColor(0, 255, 0), {2, 2}, {64, 64}, {2, 2}, 2, 3, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawnSheet sheet = draw(c.layout);
        const std::optional<GridCount> found = detect_grid(sheet.image);
        if (c.none) {
            EXPECT_FALSE(found) << "found " << found->rows << " x " << found->cols;
            continue;
        }
        ASSERT_TRUE(found) << "no grid found";
        ASSERT_EQ(found->rows, c.layout.rows);
        ASSERT_EQ(found->cols, c.layout.cols);
        const GridLayout grid{found->rows, found->cols, found->offset, found->spacing};
        const QSize cell = cell_size(*found, sheet.image.size());
        // The figures' own pitch: a larger cell would cut them at another.
        EXPECT_EQ(cell.width() + found->spacing.width(), c.layout.cell.width() + c.layout.gap.width());
        EXPECT_EQ(cell.height() + found->spacing.height(), c.layout.cell.height() + c.layout.gap.height());
        for (size_t i = 0; i < sheet.figures.size(); ++i)
            EXPECT_TRUE(grid.cell_rect(int(i), cell).contains(drawn_box(sheet.image, sheet.figures[i])))
                << "figure " << i << " is cut; offset " << found->offset.x() << "," << found->offset.y() << " spacing "
                << found->spacing.width() << "," << found->spacing.height();
        for (int i = 0; i < found->rows * found->cols; ++i)
            for (const QRect& part : sheet.not_cells)
                EXPECT_FALSE(grid.cell_rect(i, cell).intersects(part))
                    << "cell " << i << " holds a line or the band; offset " << found->offset.x() << ","
                    << found->offset.y() << " spacing " << found->spacing.width() << "," << found->spacing.height();
    }
}

// Frames packed from the corner of a larger picture, the rest of it clear:
// the frames alone, at their own pitch, whether the figures' edges tell it
// (a ground line as wide as the frame) or only their likeness does (a
// figure swinging a limb, its extent changing from frame to frame). With a
// single drawn frame nothing tells a grid.
TEST(DetectGrid, FindsFramesPackedFromTheCornerOfALargerPicture)
{
    const struct {
        const char* name;
        QSize sheet;
        QSize frame;
        int frames;
        bool ground; // a ground line under each figure, the frame's width
        bool none;
    } cases[] = {
        {"three frames of four cells", {64, 32}, {16, 32}, 3, true, false},
        {"five frames, half a picture", {128, 32}, {22, 32}, 5, true, false},
        {"limbs swinging, no like edge", {128, 32}, {24, 32}, 4, false, false},
        {"limbs swinging, tall frames", {256, 64}, {58, 64}, 4, false, false},
        {"one frame drawn", {64, 32}, {16, 32}, 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.sheet, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        const int w = c.frame.width();
        const int h = c.frame.height();
        for (int k = 0; k < c.frames; ++k) {
            const int x = k * w;
            painter.setBrush(QColor(200, 180, 90));
            painter.drawEllipse(QRect(x + w / 4, h / 4, w / 2, h / 2));
            painter.fillRect(QRect(x + w / 2 - 1, h / 2, 2, h / 3), QColor(120, 80, 40));
            // A limb reaching out further left or right each frame.
            const int reach = (k * 3) % 5 + 1;
            painter.fillRect(k % 2 ? QRect(x + w / 4 - reach, h / 2, reach, 2) : QRect(x + 3 * w / 4, h / 2, reach, 2),
                QColor(60, 60, 160));
            if (c.ground)
                painter.fillRect(QRect(x, h - 2, w, 2), QColor(40, 120, 40));
        }
        painter.end();
        const std::optional<GridCount> found = detect_grid(image);
        if (c.none) {
            EXPECT_FALSE(found) << "found " << found->rows << " x " << found->cols;
            continue;
        }
        if (!found) {
            ADD_FAILURE() << "no grid found";
            continue;
        }
        EXPECT_EQ(found->rows, 1);
        EXPECT_EQ(found->cols, c.frames);
        const QSize cell = cell_size(*found, image.size());
        EXPECT_EQ(cell.width() + found->spacing.width(), w) << "offset " << found->offset.x();
        const GridLayout grid{found->rows, found->cols, found->offset, found->spacing};
        for (int k = 0; k < c.frames; ++k)
            EXPECT_TRUE(grid.cell_rect(k, cell).contains(drawn_box(image, QRect(k * w, 0, w, h))))
                << "frame " << k << " is cut; offset " << found->offset.x();
    }
}

// Gutters and a margin, rows of figures that bob: their tops tell no pitch
// down, the ground line under each does, in every column; the cut of the
// sheet cannot give the pitch, so the cells keep their own size.
TEST(DetectGrid, TakesThePitchFromLikeEdgesInEveryLineOfCells)
{
    const struct {
        const char* name;
        QSize frame;
        int gutter;
        QPoint margin;
        int rows;
        int cols;
        QSize rest; // clear beyond the last gutter
    } cases[] = {
        {"two rows of five", {37, 31}, 3, {7, 11}, 2, 5, {1, 2}},
        {"four by four, a wide gutter", {27, 46}, 4, {1, 7}, 4, 4, {-2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.margin.x() + c.cols * (c.frame.width() + c.gutter) + c.rest.width(),
            c.margin.y() + c.rows * (c.frame.height() + c.gutter) + c.rest.height(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        std::vector<QRect> frames;
        for (int i = 0; i < c.rows * c.cols; ++i) {
            const QPoint at = c.margin
                + QPoint((i % c.cols) * (c.frame.width() + c.gutter), (i / c.cols) * (c.frame.height() + c.gutter));
            const int bob = (i * 5) % 4;
            painter.fillRect(
                QRect(at + QPoint(0, c.frame.height() - 3), QSize(c.frame.width(), 3)), QColor(90, 60, 30));
            painter.setBrush(QColor(160, 70, 200));
            painter.drawEllipse(QRect(at + QPoint(6, bob), QSize(c.frame.width() - 12, c.frame.height() - 3 - bob)));
            frames.push_back(QRect(at, c.frame));
        }
        painter.end();
        const std::optional<GridCount> found = detect_grid(image);
        if (!found) {
            ADD_FAILURE() << "no grid found";
            continue;
        }
        EXPECT_EQ(found->rows, c.rows);
        EXPECT_EQ(found->cols, c.cols);
        const QSize cell = cell_size(*found, image.size());
        EXPECT_EQ(cell.width() + found->spacing.width(), c.frame.width() + c.gutter);
        EXPECT_EQ(cell.height() + found->spacing.height(), c.frame.height() + c.gutter);
        const GridLayout grid{found->rows, found->cols, found->offset, found->spacing};
        for (size_t i = 0; i < frames.size() && i < size_t(found->rows * found->cols); ++i)
            EXPECT_TRUE(grid.cell_rect(int(i), cell).contains(drawn_box(image, frames[i])))
                << "frame " << i << " is cut";
    }
}

// Figures walking in place, packed from the corner of a power-of-two
// texture: no like edge, but their middles keep the frames' pitch. Where
// the middles cannot tell a pixel of pitch, or the empty rest is whole
// cells (a figure that vanishes), no pitch is taken from them; a row of
// frames above the others is a row, never a band before the grid.
TEST(DetectGrid, TakesThePitchFromTheFiguresMiddlesWhereTheSheetDoesNotTellIt)
{
    enum Expect { whole_grid, not_wrong };
    const struct {
        const char* name;
        QSize sheet;
        QSize frame;
        int rows;
        int cols;
        int drawn; // frames drawn, in reading order
        int shift; // px a figure's middle moves left and right of its frame's
        Expect expect;
    } cases[] = {
        {"eight walkers of 40 in 512", {512, 64}, {40, 64}, 1, 8, 8, 0, whole_grid},
        {"two rows of seven walkers of 22 x 44 in 256 x 128", {256, 128}, {22, 44}, 2, 7, 14, 0, whole_grid},
        {"four walkers a pixel either way", {150, 32}, {30, 32}, 1, 4, 4, 1, not_wrong},
        {"a ball shrinking to nothing down five cells", {20, 100}, {20, 20}, 5, 1, 4, 0, not_wrong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.sheet, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(180, 90, 60));
        const int w = c.frame.width();
        const int h = c.frame.height();
        for (int i = 0; i < c.drawn; ++i) {
            const QPoint at((i % c.cols) * w, (i / c.cols) * h);
            const int mid = at.x() + w / 2 + (i % 2 ? c.shift : -c.shift);
            if (c.cols == 1) { // shrinking down the column
                const int r = (w / 2 - 2) * (c.drawn - i) / c.drawn;
                painter.drawEllipse(QPoint(mid, at.y() + h / 2), r, r);
                continue;
            }
            const int half = w / 5 + (i * 7) % 3 - 1;
            painter.drawEllipse(QRect(mid - half, at.y() + h / 8 + i % 3, 2 * half, h / 2));
            const int stride = (i * 5) % (w / 6 + 1);
            for (const int leg : {mid - stride - 1, mid + stride - 1})
                painter.fillRect(QRect(leg, at.y() + h * 5 / 8, 2, h / 4), QColor(60, 60, 160));
        }
        painter.end();
        const std::optional<GridCount> found = detect_grid(image);
        if (!found) {
            EXPECT_EQ(c.expect, not_wrong) << "no grid found";
            continue;
        }
        EXPECT_EQ(found->rows, c.rows);
        EXPECT_EQ(found->cols, c.cols);
        const QSize cell = cell_size(*found, image.size());
        if (c.cols > 1) {
            EXPECT_EQ(cell.width() + found->spacing.width(), w) << "offset " << found->offset.x();
        }
        if (c.rows > 1) {
            EXPECT_EQ(cell.height() + found->spacing.height(), h) << "offset " << found->offset.y();
        }
    }
}

} // namespace
} // namespace sprite
