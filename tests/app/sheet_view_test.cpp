#include "gui_test_registry.h"
#include "support/grid_sheets.h"

#include "app/main_settings.h"
#include "app/sheet_view.h"
#include "app/theme.h"
#include "conversion/sprite_logic.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace sprite {

class SheetViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void shows_the_cut_in_each_theme_data();
    void shows_the_cut_in_each_theme();
    void unusable_counts_hide_the_lines_and_say_why();
    void unreadable_files_are_said_in_the_caption();
    void a_newer_path_replaces_an_older_read();
    void detect_answers_from_the_sheet();
    void an_offset_and_spacing_place_the_cells();
    void enlarged_pixel_art_stays_crisp();
    void numbers_leave_small_cells_to_the_pointer();

private:
    QString write(const char* name, const QImage& image) const;
    void read(const QString& path);
    // The view's pixel at x on the sheet's middle row.
    QColor at(int x) const { return view_->grab().toImage().pixelColor(x, int(view_->sheet_area().center().y())); }
    // Where the view draws the cut after `column` columns of `columns`.
    int cut_x(int column, int columns) const;

    QTemporaryDir dir_;
    std::unique_ptr<SheetView> view_;
};

void SheetViewTest::init()
{
    view_ = std::make_unique<SheetView>();
    paint_theme(*view_, THEMES.at("light")); // as the main window starts
    view_->resize(400, 300);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
}

void SheetViewTest::cleanup()
{
    view_.reset();
}

QString SheetViewTest::write(const char* name, const QImage& image) const
{
    const QString path = dir_.filePath(QLatin1String(name));
    if (!image.save(path))
        qFatal("cannot write %s", name);
    return path;
}

void SheetViewTest::read(const QString& path)
{
    view_->show_sheet(path);
    QTRY_VERIFY(!view_->reading());
}

int SheetViewTest::cut_x(int column, int columns) const
{
    const QRectF area = view_->sheet_area();
    const QSize sheet = view_->sheet()->size;
    const double cell = double(sheet.width() / columns) * area.width() / sheet.width();
    return int(std::lround(area.left() + column * cell));
}

void SheetViewTest::shows_the_cut_in_each_theme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
}

void SheetViewTest::shows_the_cut_in_each_theme()
{
    QFETCH(QString, theme);
    const ThemePalette& palette = THEMES.at(theme);
    paint_theme(*view_, palette);
    // 300 pixels wide: 16 columns of 18 leave 12 at the right.
    read(write("sheet.png", test::grid_sheet({.cell = {75, 64}})));
    QVERIFY(view_->sheet());
    QCOMPARE(view_->sheet()->size, QSize(300, 256));
    QVERIFY(view_->sheet()->fitted.width() <= SheetView::kFittedSide);

    view_->set_grid(4, 16);
    QCOMPARE(view_->caption(), QStringLiteral("64 frames of 18 × 64 px · 12 px dropped at the right"));
    for (int c : {1, 8, 16})
        QCOMPARE(at(cut_x(c, 16)), palette.accent_bg);
    // The dropped part is shaded: darker on light, lighter on dark.
    const int dropped = (cut_x(16, 16) + int(view_->sheet_area().right())) / 2;
    const QColor shaded = at(dropped);
    view_->set_grid(4, std::nullopt);
    const QColor plain = at(dropped);
    QVERIFY(shaded != plain);
    QCOMPARE(shaded.lightness() < plain.lightness(), theme == "light");
}

// The cells drawn where they lie, the margin and gutters shaded, the caption
// saying both; a layout that leaves no cell, or is not a number, says so.
void SheetViewTest::an_offset_and_spacing_place_the_cells()
{
    // 4 x 1 cells of 60 x 200 after a margin of 20, 10, with gaps of 10.
    QImage sheet(20 + 4 * 60 + 3 * 10, 210, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    read(write("gutters.png", sheet));
    view_->set_grid(1, 4);
    view_->set_layout(QPoint(20, 10), QSize(10, 0));
    QCOMPARE(view_->caption(), QStringLiteral("4 frames of 60 × 200 px · offset 20, 10 · spacing 10, 0"));
    view_->set_layout(QPoint(20, 10), QSize(10, 10));
    QCOMPARE(view_->caption(), QStringLiteral("4 frames of 60 × 200 px · offset 20, 10 · spacing 10"));
    const QRectF area = view_->sheet_area();
    const double scale = area.width() / sheet.width();
    const auto x_of = [&](double sheet_x) { return int(std::lround(area.left() + sheet_x * scale)); };
    const QColor margin = at(x_of(10));
    const QColor gutter = at(x_of(20 + 60 + 5));
    const QColor inside = at(x_of(20 + 30));
    QVERIFY(margin != inside); // shaded
    QCOMPARE(gutter, margin);
    view_->set_layout(QPoint(300, 0), QSize(0, 0));
    QCOMPARE(view_->caption(), QStringLiteral("offset or spacing?"));
    view_->set_layout(std::nullopt, QSize(0, 0));
    QCOMPARE(view_->caption(), QStringLiteral("offset or spacing?"));
    view_->set_layout(QPoint(0, 0), QSize(0, 0));
    QCOMPARE(view_->caption(), QStringLiteral("4 frames of 72 × 210 px · 2 px dropped at the right"));
}

// A small sheet is enlarged pixel for pixel: no blend between two pixels.
void SheetViewTest::enlarged_pixel_art_stays_crisp()
{
    QImage sheet(8, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            sheet.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    read(write("tiny.png", sheet));
    view_->set_grid(std::nullopt, std::nullopt); // no lines over the pixels
    const QImage shown = view_->grab().toImage();
    const QRect area = view_->sheet_area().toAlignedRect();
    for (int y = area.top() + 1; y < area.bottom(); y += 3)
        for (int x = area.left() + 1; x < area.right(); x += 3) {
            const QColor c = shown.pixelColor(x, y);
            QVERIFY2((c == QColor(255, 0, 0) || c == QColor(0, 0, 255)),
                qPrintable(QStringLiteral("%1 at %2,%3").arg(c.name()).arg(x).arg(y)));
        }
}

void SheetViewTest::unusable_counts_hide_the_lines_and_say_why()
{
    read(write("sheet.png", test::grid_sheet({})));
    const QColor accent = THEMES.at("light").accent_bg;
    view_->set_grid(4, 4);
    QCOMPARE(at(cut_x(2, 4)), accent);
    const struct {
        const char* rows;
        const char* cols;
        const char* caption;
    } cases[] = {{"four", "4", "rows?"}, {"0", "4", "rows?"}, {"4", "", "columns?"}, {"4", "300", "columns?"},
        {"2.9", "4", "8 frames of 64 × 128 px"}};
    for (const auto& c : cases) {
        view_->set_grid(MainSettings::read_integer(c.rows), MainSettings::read_integer(c.cols));
        QCOMPARE(view_->caption(), QString::fromUtf8(c.caption));
        if (view_->caption().endsWith('?'))
            QVERIFY2(at(cut_x(2, 4)) != accent, c.caption);
    }
}

void SheetViewTest::unreadable_files_are_said_in_the_caption()
{
    QFile broken(dir_.filePath("broken.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();
    for (const QString& path : {broken.fileName(), dir_.filePath("missing.png")}) {
        read(path);
        QCOMPARE(view_->caption(), QStringLiteral("cannot read this file"));
        QVERIFY(!view_->sheet());
    }
    // A sheet past the memory limit is refused from its header, and said so.
    const QString big = write("big.png", QImage(600, 400, QImage::Format_ARGB32));
    SpriteLogic::set_memory_limit(1 << 20);
    read(big);
    SpriteLogic::set_memory_limit(qint64{4} << 30);
    QCOMPARE(view_->caption(), QStringLiteral("too large to show within the memory limit"));
    read(QString());
    QCOMPARE(view_->caption(), QString());
}

void SheetViewTest::a_newer_path_replaces_an_older_read()
{
    const QString first = write("first.png", test::grid_sheet({.rows = 2, .cols = 2}));
    const QString second = write("second.png", test::grid_sheet({.rows = 1, .cols = 3}));
    view_->show_sheet(first);
    QTest::qWait(300); // its read has begun
    read(second);
    QTest::qWait(100); // anything of the first still on its way arrives
    QCOMPARE(view_->sheet()->size, QSize(192, 64));
}

void SheetViewTest::detect_answers_from_the_sheet()
{
    QSignalSpy answers(view_.get(), &SheetView::grid_detected);
    // Asked before the read ends: answered when it does.
    view_->show_sheet(write("run.png", test::grid_sheet({.rows = 3, .cols = 5})));
    view_->detect();
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.front().front().value<std::optional<GridCount>>(), (GridCount{3, 5}));

    read(write("view.png", test::landscape({320, 200})));
    view_->set_grid(4, 4);
    view_->detect();
    QCOMPARE(answers.size(), 2);
    QVERIFY(!answers.back().front().value<std::optional<GridCount>>());
    QVERIFY(view_->caption().endsWith(QStringLiteral(" · no regular grid found")));
    view_->set_grid(4, 5); // a new count: the remark goes
    QVERIFY(!view_->caption().contains(QStringLiteral("no regular grid")));

    // A press answers for the sheet it was made on, not for one entered later.
    const QString run = write("again.png", test::grid_sheet({.rows = 2, .cols = 2}));
    view_->show_sheet(run);
    view_->detect();
    view_->show_sheet(QString());
    read(run);
    QTest::qWait(50);
    QCOMPARE(answers.size(), 2);
}

// Numbers sit on every cell only where they leave the sprite in view; on a
// tall sheet's small cells, only the cell under the pointer shows its own.
void SheetViewTest::numbers_leave_small_cells_to_the_pointer()
{
    const QColor mark = THEMES.at("light").accent_bg;
    // The top left corner of cell `index` (reading order) on screen, inside
    // its number's label, left of the digits.
    const auto corner = [&](int index, int rows, int cols) {
        const QRectF area = view_->sheet_area();
        return QPoint(int(area.left() + (index % cols) * area.width() / cols) + 2,
            int(area.top() + (index / cols) * area.height() / rows) + 3);
    };
    const auto marked = [&](QPoint p) { return view_->grab().toImage().pixelColor(p) == mark; };
    QImage roomy(256, 256, QImage::Format_ARGB32);
    roomy.fill(Qt::transparent);
    read(write("roomy.png", roomy));
    view_->set_grid(2, 2);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(marked(corner(i, 2, 2)), qPrintable(QString::number(i)));

    QImage tall(64, 512, QImage::Format_ARGB32);
    tall.fill(Qt::transparent);
    read(write("tall.png", tall));
    view_->set_grid(16, 2);
    for (int i : {0, 1, 17, 31})
        QVERIFY2(!marked(corner(i, 16, 2)), qPrintable(QString::number(i)));
    QTest::mouseMove(view_.get(), corner(17, 16, 2) + QPoint(2, 2));
    QTRY_VERIFY(marked(corner(17, 16, 2)));
    QVERIFY(!marked(corner(16, 16, 2)));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view_.get(), &leave);
    QVERIFY(!marked(corner(17, 16, 2)));
}

} // namespace sprite

SPRITE_GUI_TEST(sheet_view_test, sprite::SheetViewTest);
#include "sheet_view_test.moc"
