/*
 * Checks the checkerboard and the images rendered over it by comparing single pixels, without
 * opening a window. The board itself is settled first, then nearest-neighbour scaling, alpha
 * blending, formats other than ARGB32, and the rendering of one region of a larger picture. Slots
 * ending in _data fill a table, and Qt Test runs the slot of the same name once for each row. The
 * default cells are 10 px wide and grey where cell column plus cell row is even, so the expected
 * background follows from the coordinates sampled.
 */
#include "gui_test_registry.h"
#include "preview/checkerboard.h"

#include <QTest>

namespace sprite {

namespace {

const QRgb kGrey = qRgb(204, 204, 204);
const QRgb kWhite = qRgb(255, 255, 255);

QImage filled(QSize size, QRgb colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

} // namespace

class CheckerboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cells_alternate_from_a_grey_corner();
    void nearest_neighbour_takes_the_pixel_under_each_centre_data();
    void nearest_neighbour_takes_the_pixel_under_each_centre();
    void alpha_composites_over_the_board_data();
    void alpha_composites_over_the_board();
    void other_formats_render_as_rgba();
    void a_region_renders_the_same_pixels_data();
    void a_region_renders_the_same_pixels();
};

void CheckerboardTest::cells_alternate_from_a_grey_corner()
{
    const QImage board = create_checkerboard(25, 15);
    QCOMPARE(board.size(), QSize(25, 15));
    QVERIFY(board.hasAlphaChannel());
    // Cells with corners (0,0) (10,0) (20,0) / (0,10) (10,10) (20,10): the
    // odd ones are white, and the last column and row are 5 pixels.
    const QRgb cell[2][3] = {{kGrey, kWhite, kGrey}, {kWhite, kGrey, kWhite}};
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 25; ++x)
            QCOMPARE(board.pixel(x, y), cell[y / 10][x / 10]);
    QCOMPARE(board.pixel(20, 5), kGrey);
    QCOMPARE(board.pixel(10, 10), kGrey);
    QCOMPARE(board.pixel(9, 0), kGrey);
    QCOMPARE(board.pixel(10, 0), kWhite);

    // What the displays show through a transparent image is this same board.
    for (const QSize size : {QSize(25, 15), QSize(37, 23)}) {
        QImage clear(1, 1, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QCOMPARE(render_over_checkerboard(clear, size),
            create_checkerboard(size.width(), size.height()).convertToFormat(QImage::Format_RGB32));
    }

    // The third argument is the cell size. With 2 px cells, (1,1) is still in the grey corner
    // cell, (2,1) is one cell to the right and white, and (2,2) is one cell along both ways and
    // grey again.
    const QImage fine = create_checkerboard(4, 4, 2);
    QCOMPARE(fine.pixel(1, 1), kGrey);
    QCOMPARE(fine.pixel(2, 1), kWhite);
    QCOMPARE(fine.pixel(2, 2), kGrey);
}

void CheckerboardTest::nearest_neighbour_takes_the_pixel_under_each_centre_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("zoom 2") << 4 << 8;
    // Sizes that don't divide evenly drop the fraction: 45 * 1.5 = 67.5 becomes 67 here, and 45 *
    // 0.5 = 22.5 becomes 22 below.
    QTest::newRow("zoom 1.5") << 45 << 67;
    QTest::newRow("zoom 0.5") << 45 << 22;
    QTest::newRow("fit 768 to 760") << 768 << 760;
    QTest::newRow("one pixel") << 1 << 1;
}

void CheckerboardTest::nearest_neighbour_takes_the_pixel_under_each_centre()
{
    QFETCH(int, from);
    QFETCH(int, to);
    // Each source column and row is told apart by its red and green.
    QImage source(from, from, QImage::Format_ARGB32);
    // Red wraps after 256 columns, so blue carries x / 256: in the 768 px source, columns 5 and
    // 261 share red 5 but have blue 0 and 1. Full alpha keeps the board out of the result.
    for (int y = 0; y < from; ++y)
        for (int x = 0; x < from; ++x)
            source.setPixel(x, y, qRgba(x % 256, y % 256, x / 256, 255));
    const QImage shown = render_over_checkerboard(source, QSize(to, to));
    QCOMPARE(shown.size(), QSize(to, to));
    QCOMPARE(shown.format(), QImage::Format_RGB32);
    for (int y = 0; y < to; ++y) {
        for (int x = 0; x < to; ++x) {
            // The half moves from a pixel's left edge to its centre. From 45 to 22, x = 0 gives
            // 0.5 * 45 / 22 = 1.02 and so source column 1, where the edge would give column 0. The
            // last centre stays below from, so the index is in range.
            const int sx = static_cast<int>((x + 0.5) * from / to);
            const int sy = static_cast<int>((y + 0.5) * from / to);
            if (shown.pixel(x, y) != source.pixel(sx, sy))
                QFAIL(qPrintable(QStringLiteral("(%1, %2) should show source (%3, %4)").arg(x).arg(y).arg(sx).arg(sy)));
        }
    }
}

void CheckerboardTest::alpha_composites_over_the_board_data()
{
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<QRgb>("on_grey");
    QTest::addColumn<QRgb>("on_white");
    QTest::newRow("opaque covers") << qRgba(10, 20, 30, 255) << qRgb(10, 20, 30) << qRgb(10, 20, 30);
    QTest::newRow("transparent shows the board") << qRgba(10, 20, 30, 0) << kGrey << kWhite;
    // (200 * 128 + 204 * 127) / 255 = 201.99; (255 * 127) / 255 = 127.
    QTest::newRow("half") << qRgba(200, 0, 0, 128) << qRgb(202, 102, 102) << qRgb(227, 127, 127);
    // An alpha of 1 still darkens by one step: 204 * 254 / 255 = 203.2 and 255 * 254 / 255 = 254.
    QTest::newRow("faint") << qRgba(0, 0, 0, 1) << qRgb(203, 203, 203) << qRgb(254, 254, 254);
}

void CheckerboardTest::alpha_composites_over_the_board()
{
    QFETCH(QRgb, pixel);
    QFETCH(QRgb, on_grey);
    QFETCH(QRgb, on_white);
    const QImage shown = render_over_checkerboard(filled(QSize(30, 30), pixel), QSize(30, 30));
    // Source and target are both 30 px, so nothing is scaled and the samples differ only by cell:
    // (15,5) and (5,15) lie one cell from the grey corner, (15,15) and (29,20) an even number of
    // cells away.
    QCOMPARE(shown.pixel(0, 0), on_grey);
    QCOMPARE(shown.pixel(15, 5), on_white);
    QCOMPARE(shown.pixel(5, 15), on_white);
    QCOMPARE(shown.pixel(15, 15), on_grey);
    QCOMPARE(shown.pixel(29, 20), on_grey);
}

void CheckerboardTest::other_formats_render_as_rgba()
{
    const QImage grey = render_over_checkerboard(filled(QSize(2, 2), 0, QImage::Format_Grayscale8), QSize(20, 20));
    QCOMPARE(grey.pixel(15, 5), qRgb(0, 0, 0));

    QImage indexed(2, 1, QImage::Format_Indexed8);
    // Alpha comes from the colour table here. Stretched to 20 x 10, each source pixel covers one
    // cell: opaque blue on the left, and a transparent entry on the right that must let the white
    // cell through.
    indexed.setColorTable({qRgba(0, 0, 255, 255), qRgba(0, 0, 0, 0)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    const QImage shown = render_over_checkerboard(indexed, QSize(20, 10));
    QCOMPARE(shown.pixel(5, 5), qRgb(0, 0, 255));
    QCOMPARE(shown.pixel(15, 5), kWhite);

    QVERIFY(render_over_checkerboard(QImage(), QSize(5, 5)).isNull());
}

void CheckerboardTest::a_region_renders_the_same_pixels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QRect>("expected"); // the region within the whole render
    QTest::newRow("whole") << QSize(23, 17) << QRect(0, 0, 23, 17) << QRect(0, 0, 23, 17);
    // The region starts inside a cell, at (13,7), so a board restarted at the region's own corner
    // would not match the whole render.
    QTest::newRow("across cells, zoomed") << QSize(70, 50) << QRect(13, 7, 31, 22) << QRect(13, 7, 31, 22);
    QTest::newRow("one pixel") << QSize(70, 50) << QRect(69, 49, 1, 1) << QRect(69, 49, 1, 1);
    QTest::newRow("shrunk") << QSize(5, 3) << QRect(1, 1, 3, 2) << QRect(1, 1, 3, 2);
    // Columns 60 to 89 are cut at 70, leaving 10, and rows -5 to 14 are cut at 0, leaving 15.
    QTest::newRow("past the edges, clipped") << QSize(70, 50) << QRect(60, -5, 30, 20) << QRect(60, 0, 10, 15);
}

void CheckerboardTest::a_region_renders_the_same_pixels()
{
    QFETCH(QSize, size);
    QFETCH(QRect, region);
    QFETCH(QRect, expected);
    // Every pixel its own colour and a partial alpha, so both the source
    // pixel and the cell under it show.
    QImage source(7, 5, QImage::Format_ARGB32);
    // The largest values are red 216, green 200, blue 168 and alpha 220, so no channel passes 255
    // and no pixel is opaque.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            source.setPixel(x, y, qRgba(x * 36, y * 50, (x * y) * 7, 100 + x * 20));
    const QImage whole = render_over_checkerboard(source, size);
    const QImage part = render_over_checkerboard(source, size, region);
    QCOMPARE(part.size(), expected.size());
    QCOMPARE(part, whole.copy(expected));
}

} // namespace sprite

SPRITE_GUI_TEST_GUILESS(checkerboard_test, sprite::CheckerboardTest);
#include "checkerboard_test.moc"
