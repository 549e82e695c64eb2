#include "support/grid_sheets.h"

#include "conversion/grid_detection.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace sprite {
namespace {

using test::grid_sheet;
using test::SheetLook;

struct DetectionCase {
    const char* name;
    QImage sheet;
    std::optional<GridCount> expected;
    // Sheets the cut cannot serve well: the grid or none, never another.
    bool or_none = false;
};

// Filled ellipses on transparency, each in its colour.
QImage ellipses(QSize size, const std::vector<std::pair<QColor, QRect>>& shapes)
{
    QImage sheet(size, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.setPen(Qt::NoPen);
    for (const auto& [colour, box] : shapes) {
        painter.setBrush(colour);
        painter.drawEllipse(box);
    }
    return sheet;
}

std::vector<DetectionCase> detection_cases()
{
    const QColor near_white(250, 250, 247);
    const QColor red(200, 60, 60);
    const QColor blue(80, 90, 170);
    return {
        {"transparent_with_gutters", grid_sheet({.rows = 3, .cols = 5, .cell = {48, 40}}), GridCount{3, 5}},
        {"transparent_4x4", grid_sheet({}), GridCount{4, 4}},
        {"on_magenta", grid_sheet({.background = QColor(255, 0, 255)}), GridCount{4, 4}},
        {"on_white", grid_sheet({.rows = 2, .cols = 6, .background = Qt::white}), GridCount{2, 6}},
        {"on_near_black", grid_sheet({.rows = 3, .cols = 3, .background = QColor(18, 18, 24)}), GridCount{3, 3}},
        {"white_with_grid_lines",
            grid_sheet({.rows = 4, .cols = 4, .background = Qt::white, .margin = 6, .grid_lines = true}),
            GridCount{4, 4}},
        {"jpeg_on_near_white", test::through_jpeg(grid_sheet({.background = near_white})), GridCount{4, 4}},
        {"single_row", grid_sheet({.rows = 1, .cols = 8}), GridCount{1, 8}},
        {"single_column", grid_sheet({.rows = 6, .cols = 1}), GridCount{6, 1}},
        {"pixel_art_16", grid_sheet({.rows = 8, .cols = 8, .cell = {16, 16}, .margin = 2}), GridCount{8, 8}},
        {"large_cells_small_margins", grid_sheet({.rows = 2, .cols = 3, .cell = {256, 256}, .margin = 3}),
            GridCount{2, 3}},
        {"part_filled_last_row", grid_sheet({.rows = 3, .cols = 4, .frames = 10}), GridCount{3, 4}},
        {"frames_touch_edges", grid_sheet({.touch_edges = true}), GridCount{4, 4}},
        {"soft_shadows", grid_sheet({.shadows = true}), GridCount{4, 4}},
        {"padding_right_and_below", grid_sheet({.padding = {5, 3}}), GridCount{4, 4}},
        {"a_sword_apart_from_each_body", grid_sheet({.cell = {96, 64}, .margin = 8, .accessory = true}),
            GridCount{4, 4}},
        {"sprites_bob_in_their_cells", grid_sheet({.rows = 2, .cols = 6, .margin = 14, .jitter = 8}), GridCount{2, 6}},
        {"a_blank_frame_in_the_middle", grid_sheet({.blank_frame = 5}), GridCount{4, 4}},
        {"many_small_cells", grid_sheet({.rows = 16, .cols = 16, .cell = {32, 32}, .margin = 4}), GridCount{16, 16}},
        {"wide_cells", grid_sheet({.rows = 2, .cols = 7, .cell = {96, 48}, .margin = 6}), GridCount{2, 7}},
        {"opaque_magenta_with_alpha", grid_sheet({.background = QColor(255, 0, 255, 255)}), GridCount{4, 4}},
        {"an_explosion_grows", grid_sheet({.rows = 2, .cols = 8, .grow = true}), GridCount{2, 8}},
        {"a_blank_frame_in_few", grid_sheet({.rows = 2, .cols = 4, .blank_frame = 1}), GridCount{2, 4}},
        {"jpeg_q60_on_grey",
            test::through_jpeg(grid_sheet({.rows = 4, .cols = 5, .background = QColor(128, 128, 128)}), 60),
            GridCount{4, 5}},
        {"two_frames_touch_across_their_edge",
            grid_sheet({.rows = 4, .cols = 6, .cell = {48, 48}, .margin = 8, .touching_pair = 2}), GridCount{4, 6},
            true},
        {"wide_padding_at_the_right",
            grid_sheet({.rows = 4, .cols = 6, .cell = {48, 48}, .margin = 8, .padding = {16, 0}}), GridCount{4, 6},
            true},
        {"spacing_only_between_cells",
            [] {
                // 8 x 8 sprites of 24 with one pixel between them and none around.
                QImage sheet(8 * 24 + 7, 8 * 24 + 7, QImage::Format_ARGB32);
                sheet.fill(Qt::transparent);
                QPainter painter(&sheet);
                for (int i = 0; i < 64; ++i)
                    painter.fillRect((i % 8) * 25, (i / 8) * 25, 24, 24, QColor::fromHsv(i * 5, 200, 220));
                return sheet;
            }(),
            GridCount{8, 8}, true},
        {"figures_touching_side_by_side",
            [] {
                // 16 rows of two 32 x 32 figures whose arms reach both cell
                // edges: no gap parts a row's two, and a cell of both (64 x
                // 32) is the wrong answer the period gives away.
                QImage sheet(64, 512, QImage::Format_ARGB32);
                sheet.fill(Qt::transparent);
                QPainter painter(&sheet);
                painter.setPen(Qt::NoPen);
                for (int i = 0; i < 32; ++i) {
                    const int x = (i % 2) * 32;
                    const int y = (i / 2) * 32;
                    painter.fillRect(x, y + 12, 32, 4, QColor(200, 120, 60));
                    painter.setBrush(QColor(60 + (i * 10) % 150, 90, 200));
                    painter.drawEllipse(x + 8 + i % 2, y + 3 + i % 3, 16, 25);
                }
                return sheet;
            }(),
            GridCount{16, 2}},
        {"an_opaque_texture_a_frame_under_the_last",
            [] {
                // Lava as a strip of 16 x 16 frames, one above the other, with
                // no background anywhere: only the period tells the frames.
                QImage sheet(16, 128, QImage::Format_RGB32);
                for (int y = 0; y < 128; ++y)
                    for (int x = 0; x < 16; ++x) {
                        const int frame = y / 16;
                        const int v = (x * 37 + (y % 16) * 11 + ((x * x + (y % 16)) % 7) * 19 + frame * 3) % 256;
                        sheet.setPixel(x, y, qRgb(200 + v % 56, v / 2, 20));
                    }
                return sheet;
            }(),
            GridCount{8, 1}},
        {"an_opaque_texture_scrolling_down_each_frame",
            [] {
                // Water that moves two pixels a frame: the sheet repeats at
                // 14 pixels, two short of the frames' 16.
                QImage tile(16, 16, QImage::Format_RGB32);
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x) {
                        const unsigned h = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
                        tile.setPixel(x, y, qRgb((h >> 3) & 255, (h >> 11) & 255, (h >> 19) & 255));
                    }
                QImage sheet(16, 8 * 16, QImage::Format_RGB32);
                for (int frame = 0; frame < 8; ++frame)
                    for (int y = 0; y < 16; ++y)
                        for (int x = 0; x < 16; ++x)
                            sheet.setPixel(x, frame * 16 + y, tile.pixel(x, (y + 2 * frame) % 16));
                return sheet;
            }(),
            GridCount{8, 1}},
        {"an_opaque_texture_scrolling_across_frames_stacked_down",
            [] {
                // Water flowing sideways, its frames one above the other:
                // each frame is the last moved three pixels across.
                QImage sheet(24, 8 * 24, QImage::Format_RGB32);
                for (int frame = 0; frame < 8; ++frame)
                    for (int y = 0; y < 24; ++y)
                        for (int x = 0; x < 24; ++x) {
                            const int u = (x + 3 * frame) % 24;
                            const unsigned h = (unsigned(u / 3) * 73856093u) ^ (unsigned(y / 3) * 19349663u);
                            sheet.setPixel(x, frame * 24 + y, qRgb(20, 80 + (h >> 7) % 120, 150 + (h >> 15) % 100));
                        }
                return sheet;
            }(),
            GridCount{8, 1}},
        {"specks_on_a_flat_colour_scrolling_across",
            [] {
                // Bubbles on a flat blue, moving two pixels across a frame,
                // the frames one above the other: the empty rows between
                // the bubbles repeat at half a frame, but a frame moved
                // across by its scroll repeats whole.
                QImage tile(16, 16, QImage::Format_RGB32);
                tile.fill(QColor(30, 70, 160));
                QPainter painter(&tile);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(90, 200, 255));
                // Bubbles in the top and bottom halves, none across the middle.
                unsigned seed = 7;
                for (int i = 0; i < 8; ++i) {
                    seed = seed * 1103515245u + 12345u;
                    const int size = 2 + int(seed >> 28) % 4;
                    painter.drawEllipse(int(seed >> 8) % 16, (i % 2) * 8 + 1 + int(seed >> 16) % 3, size, 3);
                }
                painter.end();
                QImage sheet(16, 8 * 16, QImage::Format_RGB32);
                for (int frame = 0; frame < 8; ++frame)
                    for (int y = 0; y < 16; ++y)
                        for (int x = 0; x < 16; ++x)
                            sheet.setPixel(x, frame * 16 + y, tile.pixel((x + 2 * frame) % 16, y));
                return sheet;
            }(),
            GridCount{8, 1}},
        {"a_floor_under_every_row_is_no_bar",
            [] {
                // Figures standing on a textured floor as wide as the sheet:
                // five full rows, but of many shades, part of each frame.
                QImage sheet(4 * 48, 2 * 48, QImage::Format_ARGB32);
                sheet.fill(Qt::transparent);
                QPainter painter(&sheet);
                painter.setPen(Qt::NoPen);
                for (int i = 0; i < 8; ++i) {
                    painter.setBrush(QColor(40, 40, 60 + i * 15));
                    painter.drawEllipse((i % 4) * 48 + 14 + i % 3, (i / 4) * 48 + 8, 20, 32);
                }
                for (int row = 0; row < 2; ++row)
                    for (int x = 0; x < sheet.width(); ++x)
                        for (int y = 40; y < 45; ++y)
                            sheet.setPixel(x, row * 48 + y, qRgb(150 + (x * 7 + y * 13) % 60, 100 + (x * 3) % 40, 40));
                return sheet;
            }(),
            GridCount{2, 4}, true},
        {"dithered_half_transparent_sprites",
            [] {
                // Every other pixel clear: the runs are a pixel long, and
                // only the sprites' own extent tells where they end.
                QImage sheet = grid_sheet({.rows = 1, .cols = 4, .cell = {46, 30}, .margin = 3});
                for (int y = 0; y < sheet.height(); ++y)
                    for (int x = y % 2; x < sheet.width(); x += 2)
                        sheet.setPixel(x, y, qRgba(0, 0, 0, 0));
                return sheet;
            }(),
            GridCount{1, 4}},
        {"a_herd_side_by_side_is_no_grid_line",
            [] {
                // Bodies that touch along the sheet fill two whole rows, in
                // many colours: no separator line.
                QImage sheet(4 * 48, 40, QImage::Format_ARGB32);
                sheet.fill(Qt::transparent);
                QPainter painter(&sheet);
                for (int i = 0; i < 4; ++i) {
                    painter.fillRect(i * 48, 16, 48, 2, QColor::fromHsv(i * 70, 200, 150));
                    painter.fillRect(i * 48 + 10, 4, 24, 30, QColor::fromHsv(i * 70, 180, 120 + i * 20));
                }
                return sheet;
            }(),
            GridCount{1, 4}, true},
        {"three_unlike_sprites",
            ellipses({300, 100}, {{red, {5, 40, 20, 20}}, {red, {110, 5, 80, 90}}, {red, {230, 45, 50, 10}}}),
            std::nullopt},
        {"two_frames_side_by_side", grid_sheet({.rows = 1, .cols = 2, .cell = {80, 96}}), GridCount{1, 2}},
        {"two_frames_one_above_the_other", grid_sheet({.rows = 2, .cols = 1, .cell = {64, 48}}), GridCount{2, 1}},
        {"unlike_sprites_a_clear_cut_apart",
            // A tall thin sprite left, a large round one right: a cut down
            // the middle parts them, but they are no two frames.
            ellipses(
                {280, 300}, {{QColor(110, 90, 160), {50, 10, 30, 280}}, {QColor(180, 80, 150), {150, 90, 120, 120}}}),
            std::nullopt},
        // One large blob and a few small ones each side of an empty column:
        // cells alike in colour and extent, unlike in make-up.
        {"a_clear_cut_through_a_scatter",
            ellipses({300, 160},
                {{blue, {40, 30, 90, 100}}, {blue, {5, 5, 20, 12}}, {blue, {10, 140, 24, 14}},
                    {blue, {195, 20, 70, 120}}, {blue, {160, 60, 26, 40}}, {blue, {270, 130, 25, 25}}}),
            std::nullopt},
        {"a_shell_turning_in_square_cells",
            // A small figure at another place in each 64 px square, as a
            // sprite drawn about its turning point is: no regular gaps.
            [] {
                const int at[8][2] = {{2, 30}, {46, 4}, {8, 48}, {40, 20}, {0, 2}, {44, 44}, {12, 10}, {36, 36}};
                std::vector<std::pair<QColor, QRect>> shells;
                for (int k = 0; k < 8; ++k)
                    shells.push_back(
                        {QColor(200, 170, 40), QRect(k * 64 + at[k][0], at[k][1], 10 + (k % 3) * 2, 14 - (k % 3) * 3)});
                return ellipses({512, 64}, shells);
            }(),
            GridCount{1, 8}},
        {"starfield", test::starfield({320, 240}), std::nullopt},
        {"noise", test::noise_image({256, 256}), std::nullopt},
        {"landscape", test::landscape({640, 400}), std::nullopt},
        {"one_sprite", grid_sheet({.rows = 1, .cols = 1, .cell = {200, 160}}), std::nullopt},
        {"blank", QImage(), std::nullopt},
    };
}

TEST(DetectGrid, FindsTheGridOfRegularSheetsAndNoneElsewhere)
{
    for (const DetectionCase& c : detection_cases()) {
        const std::optional<GridCount> found = detect_grid(c.sheet);
        if (c.or_none && !found)
            continue;
        if (c.expected) {
            if (!found) {
                ADD_FAILURE() << c.name << ": no grid found";
                continue;
            }
            EXPECT_EQ(found->rows, c.expected->rows) << c.name;
            EXPECT_EQ(found->cols, c.expected->cols) << c.name;
        } else {
            EXPECT_FALSE(found) << c.name << ": found " << found->rows << " x " << found->cols;
        }
    }
}

TEST(DetectGrid, AnswersAlikeForEveryPixelFormat)
{
    const QImage sheet
        = grid_sheet({.rows = 2, .cols = 3, .background = Qt::white}).convertToFormat(QImage::Format_RGB32);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_Indexed8})
        EXPECT_EQ(detect_grid(sheet.convertToFormat(format, Qt::ThresholdDither)), (GridCount{2, 3})) << format;
}

} // namespace
} // namespace sprite

namespace sprite::grid_rest {
namespace {

void expect_no_dropped_content(const QImage& sheet);

// Figures that reach their cells' right and bottom edges, on sheets whose
// size a finer grid does not divide: whatever detection answers, it never
// drops part of a figure at the right or bottom, and never cuts specks.
TEST(DetectGrid, NeverDropsPartOfAFigureNorCutsSpecks)
{
    const struct {
        QSize cell;
        int cols, rows;
    } sheets[] = {{{46, 30}, 4, 1}, {{32, 32}, 5, 2}, {{23, 41}, 3, 3}, {{50, 21}, 6, 1}};
    for (const auto& s : sheets) {
        QImage sheet(s.cell.width() * s.cols, s.cell.height() * s.rows, QImage::Format_ARGB32);
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        for (int r = 0; r < s.rows; ++r)
            for (int c = 0; c < s.cols; ++c) {
                const QRect cell(c * s.cell.width(), r * s.cell.height(), s.cell.width(), s.cell.height());
                // A body, and feet and a hand at the cell's bottom and right edges.
                painter.fillRect(
                    cell.adjusted(cell.width() / 4, cell.height() / 5, -cell.width() / 3, -4), Qt::darkGreen);
                painter.fillRect(QRect(cell.left() + cell.width() / 3, cell.bottom() - 3, 6, 4), Qt::darkGreen);
                painter.fillRect(QRect(cell.right() - 2, cell.top() + cell.height() / 2, 3, 3), Qt::darkGreen);
            }
        painter.end();
        expect_no_dropped_content(sheet);
    }
    // Three figures at a period of 32 and a fourth cut off by the sheet's
    // edge: a grid of 3 columns of 33 would drop the fourth's last column.
    QImage cut_off(100, 20, QImage::Format_ARGB32);
    cut_off.fill(Qt::transparent);
    QPainter painter(&cut_off);
    for (const int x : {5, 37, 69, 90})
        painter.fillRect(QRect(x, 3, 10, 14), Qt::darkGreen);
    painter.end();
    expect_no_dropped_content(cut_off);
}

void expect_no_dropped_content(const QImage& sheet)
{
    {
        const std::optional<GridCount> grid = detect_grid(sheet);
        if (!grid)
            return; // none is an honest answer
        const int fw = sheet.width() / grid->cols;
        const int fh = sheet.height() / grid->rows;
        EXPECT_GE(std::min(fw, fh), 8) << sheet.width() << "x" << sheet.height();
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                if (x >= grid->cols * fw || y >= grid->rows * fh) {
                    ASSERT_EQ(qAlpha(sheet.pixel(x, y)), 0)
                        << "grid " << grid->rows << "x" << grid->cols << " drops content at " << x << "," << y;
                }
    }
}

} // namespace
} // namespace sprite::grid_rest
