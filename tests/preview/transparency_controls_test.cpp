#include "fake_preview_host.h"
#include "gui_test_registry.h"
#include "slow_converter.h"
#include "test_programs.h"

#include "preview/animation_player.h"
#include "preview/job_progress_bar.h"
#include "preview/preview_window.h"
#include "preview/sheet_budget.h"
#include "preview/strip_display.h"
#include "preview/transparency_controls.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(sprite::TransparencyMode)

namespace sprite {

namespace {

const QColor kMagenta(255, 0, 255);
const QColor kGreen(10, 200, 30);

// 950 x 40 on magenta with a green block over (100, 20) to (149, 29) and a
// black one over (300, 5) to (309, 9): one frame, shown at 760 x 32 with
// fit_scale 0.8.
QImage wide_sheet()
{
    QImage sheet(950, 40, QImage::Format_ARGB32);
    sheet.fill(kMagenta);
    for (int y = 20; y < 30; ++y)
        for (int x = 100; x < 150; ++x)
            sheet.setPixelColor(x, y, kGreen);
    for (int y = 5; y < 10; ++y)
        for (int x = 300; x < 310; ++x)
            sheet.setPixelColor(x, y, Qt::black);
    return sheet;
}

// The same size, every pixel telling its own position: (x mod 256, x / 256, y).
QImage position_sheet()
{
    QImage sheet(950, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 950; ++x)
            sheet.setPixel(x, y, qRgb(x & 0xff, x >> 8, y));
    return sheet;
}

// Two cells of 20 x 10 whose pixels tell their own place on the sheet
// (colour_at), opaque inside x 3..16, y 2..7 of each cell and transparent
// around it, so a trim keeps that box.
Rgb colour_at(int x, int y)
{
    return Rgb{std::uint8_t(x * 89), std::uint8_t(y * 71 + x * 13), 7};
}

QImage telling_sheet()
{
    QImage sheet(40, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) {
            const Rgb c = colour_at(x, y);
            const bool inside = x % 20 >= 3 && x % 20 <= 16 && y >= 2 && y <= 7;
            sheet.setPixel(x, y, qRgba(c.red, c.green, c.blue, inside ? 255 : 0));
        }
    return sheet;
}

// A point on the strip display given from the image's own corner.
QPoint on_image(QPoint at)
{
    return at + QPoint(StripDisplay::kBorder, StripDisplay::kBorder);
}

QRgb centre_of(QWidget* widget)
{
    const QImage shot = widget->grab().toImage();
    return shot.pixel(shot.width() / 2, shot.height() / 2) | 0xff000000u;
}

} // namespace

class TransparencyControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void effective_mode_data();
    void effective_mode();
    void controls_stand_in_one_line();
    void color_before_a_pick_is_none();
    void pick_selects_color_and_converts_once();
    void cancelled_pick_changes_nothing();
    void eyedropper_click_picks_the_pixel_under_the_pointer_data();
    void eyedropper_click_picks_the_pixel_under_the_pointer();
    void eyedropper_picks_the_sheets_colour_data();
    void eyedropper_picks_the_sheets_colour();
    void eyedropper_samples_the_sheet_under_a_keyed_pixel();
    void click_outside_the_strip_keeps_the_eyedropper_on();
    void hover_changes_only_the_swatch();
    void eyedropper_look_and_cursors();
    void failed_conversion_keeps_the_last_strip();
    void trim_flag_is_read_at_each_conversion();
    void save_writes_what_the_command_line_writes();
    void rekeying_reads_the_file_only_when_it_changed();
    void past_the_budget_the_oldest_sheet_is_let_go();
    void closing_the_window_mid_conversion_is_safe();
    void a_paused_animation_shows_a_new_key_at_once();

private:
    PreviewWindow* open(const QImage& sheet, int rows = 1, int cols = 1, const ProcessOptions& options = {},
        const char* suffix = "png");
    template <typename T> T* widget(const char* name) const
    {
        T* found = window_->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no widget named %s", name);
        return found;
    }
    TransparencyState state() const { return window_->transparency().state(); }
    // The strip shown once any conversion in the background has ended.
    const QImage& strip() const
    {
        settle();
        return window_->state().current_img;
    }
    void settle() const
    {
        if (!QTest::qWaitFor([this] { return !window_->converting(); }, 10000))
            qFatal("the conversion did not end");
    }
    // Each conversion reads the main window's trim flag exactly once.
    int conversions() const { return host_->trim_reads; }

    QTemporaryDir dir_;
    QString sheet_path_;
    std::unique_ptr<QWidget> owner_;
    std::unique_ptr<test::FakePreviewHost> host_;
    QPointer<PreviewWindow> window_;
    int sheets_written_ = 0;
};

void TransparencyControlsTest::init()
{
    owner_ = std::make_unique<QWidget>();
    host_ = std::make_unique<test::FakePreviewHost>();
    open(wide_sheet());
}

void TransparencyControlsTest::cleanup()
{
    owner_.reset();
    // Conversions of closed windows end before the next test counts sheets.
    JobThreads::wait_for_all();
    QCoreApplication::processEvents();
}

PreviewWindow* TransparencyControlsTest::open(
    const QImage& sheet, int rows, int cols, const ProcessOptions& options, const char* suffix)
{
    sheet_path_ = dir_.filePath(QStringLiteral("sheet%1.%2").arg(++sheets_written_).arg(QLatin1String(suffix)));
    if (!sheet.save(sheet_path_))
        qFatal("cannot write the sheet");
    ConvertedSheet converted{
        SpriteLogic::process_image(sheet_path_, rows, cols, options), {sheet_path_, rows, cols, options.resize_target}};
    delete window_;
    window_ = new PreviewWindow(owner_.get(), *host_, std::move(converted));
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_))
        qFatal("window not exposed");
    return window_;
}

// Paused on a frame, a new choice redraws that same frame from the new
// result as soon as the conversion ends: the frame judged is never stale.
void TransparencyControlsTest::a_paused_animation_shows_a_new_key_at_once()
{
    QImage sheet(40, 20, QImage::Format_ARGB32);
    sheet.fill(QColor(90, 90, 90));
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            sheet.setPixelColor(x, y, QColor(200, 200, 200));
    open(sheet, 1, 2);
    settle();
    AnimationPlayer& player = window_->player();
    if (player.state().is_playing)
        player.toggle_play();
    player.go_to_first();
    player.step(1);
    const int index = player.state().idx;
    auto* anim = widget<QLabel>("lbl_anim");
    const auto centre = [&] { return anim->grab().toImage().pixelColor(anim->width() / 2, anim->height() / 2); };
    const QColor before = centre();
    QCOMPARE(before, QColor(200, 200, 200));
    widget<QRadioButton>("rb_darkness")->click();
    settle();
    // Nothing else is asked of the window: no tick, no click on the display.
    QTRY_VERIFY(centre() != before);
    QVERIFY(!player.state().is_playing);
    QCOMPARE(player.state().idx, index);
    // The new frame's own pixel, over the checkerboard: 200 of 255 opaque.
    QCOMPARE(qAlpha(player.state().current_frames[size_t(index)].pixel(10, 10)), 200);
}

void TransparencyControlsTest::effective_mode_data()
{
    QTest::addColumn<TransparencyMode>("mode");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<TransparencyMode>("effective");
    using enum TransparencyMode;
    QTest::newRow("none") << none << false << none;
    QTest::newRow("color before a pick") << color << false << none;
    QTest::newRow("color after a pick") << color << true << color;
    QTest::newRow("darkness") << darkness << false << darkness;
    QTest::newRow("brightness after a pick") << brightness << true << brightness;
}

void TransparencyControlsTest::effective_mode()
{
    QFETCH(TransparencyMode, mode);
    QFETCH(bool, picked);
    QFETCH(TransparencyMode, effective);
    QCOMPARE(TransparencyControls::effective_mode(mode, picked), effective);
}

void TransparencyControlsTest::controls_stand_in_one_line()
{
    const char* order[]
        = {"rb_none", "rb_color", "rb_darkness", "rb_brightness", "lbl_color_preview", "btn_color", "btn_eyedropper"};
    const QStringList texts = {"なし (None)", "指定色 (Color)", "明度[暗] (Darkness)", "明度[明] (Brightness)", "",
        "Select Color", "🖊 Eyedropper"};
    int previous_right = -1;
    for (size_t i = 0; i < std::size(order); ++i) {
        QWidget* w = widget<QWidget>(order[i]);
        const QRect at(w->mapTo(window_, QPoint(0, 0)), w->size());
        QVERIFY2(at.left() > previous_right, order[i]);
        QVERIFY2(widget<QWidget>("trans_frame")->isAncestorOf(w), order[i]);
        previous_right = at.right();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            QCOMPARE(button->text(), texts[int(i)]);
    }
    QVERIFY(widget<QRadioButton>("rb_none")->isChecked());
    QCOMPARE(widget<QRadioButton>("rb_none")->font().pointSize(), QApplication::font().pointSize());
    QVERIFY(!widget<QRadioButton>("rb_none")->font().bold());
    // The swatch is created black.
    QCOMPARE(centre_of(widget<QLabel>("lbl_color_preview")), qRgb(0, 0, 0));
}

void TransparencyControlsTest::color_before_a_pick_is_none()
{
    widget<QRadioButton>("rb_color")->click();
    QCOMPARE(conversions(), 1);
    QCOMPARE(state().trans_mode, TransparencyMode::color);
    // The key colour is black, but none was picked: the black block stays.
    QCOMPARE(strip().pixel(305, 7), qRgba(0, 0, 0, 255));
    widget<QRadioButton>("rb_color")->click(); // the selected one runs again
    QCOMPARE(conversions(), 2);
}

void TransparencyControlsTest::pick_selects_color_and_converts_once()
{
    widget<QRadioButton>("rb_darkness")->click();
    QCOMPARE(conversions(), 1);
    window_->activateWindow();
    widget<QRadioButton>("rb_darkness")->setFocus(); // as after choosing it by keyboard
    host_->fake_dialogs.colour_answers = {kMagenta};
    widget<QPushButton>("btn_color")->click();
    // The keyboard's focus follows the mode checked.
    QTRY_VERIFY(widget<QRadioButton>("rb_color")->hasFocus());
    QCOMPARE(host_->fake_dialogs.colour_initials, std::vector<QColor>{QColor(0, 0, 0)});
    QCOMPARE(conversions(), 2);
    QCOMPARE(state().trans_mode, TransparencyMode::color);
    QVERIFY(state().color_selected);
    QVERIFY(widget<QRadioButton>("rb_color")->isChecked());
    QCOMPARE(strip().pixel(0, 0), qRgba(255, 255, 255, 0));
    QCOMPARE(strip().pixelColor(125, 25), kGreen);
    QCOMPARE(centre_of(widget<QLabel>("lbl_color_preview")), kMagenta.rgb());
    // The display shows the keyed strip over the checkerboard.
    QCOMPARE(widget<StripDisplay>("lbl_img")->pixmap().toImage().pixel(0, 0), qRgb(204, 204, 204));

    // Black is a colour like any other; the chooser opens on the key colour.
    host_->fake_dialogs.colour_answers = {QColor(0, 0, 0)};
    widget<QPushButton>("btn_color")->click();
    QCOMPARE(host_->fake_dialogs.colour_initials.back(), kMagenta);
    QCOMPARE(state().trans_color, Rgb{});
    QVERIFY(state().color_selected);
    QCOMPARE(strip().pixelColor(0, 0), kMagenta);
    QCOMPARE(strip().pixel(305, 7), qRgba(255, 255, 255, 0));
}

void TransparencyControlsTest::cancelled_pick_changes_nothing()
{
    widget<QPushButton>("btn_color")->click();
    QCOMPARE(conversions(), 0);
    QVERIFY(!state().color_selected);
    QCOMPARE(state().trans_mode, TransparencyMode::none);
    QVERIFY(widget<QRadioButton>("rb_none")->isChecked());
}

void TransparencyControlsTest::eyedropper_click_picks_the_pixel_under_the_pointer_data()
{
    QTest::addColumn<QPoint>("at"); // on the display, shown at fit_scale 0.8
    QTest::addColumn<QPoint>("pixel"); // of the strip: each side divided by 0.8 and truncated
    QTest::newRow("the worked example") << QPoint(100, 20) << QPoint(125, 25);
    QTest::newRow("truncated, not rounded") << QPoint(79, 15) << QPoint(98, 18);
    QTest::newRow("last display pixel") << QPoint(759, 31) << QPoint(948, 38);
    // (0, 0) itself would mean "the centre" to QTest.
    QTest::newRow("left edge") << QPoint(0, 1) << QPoint(0, 1);
}

void TransparencyControlsTest::eyedropper_click_picks_the_pixel_under_the_pointer()
{
    QFETCH(QPoint, at);
    QFETCH(QPoint, pixel);
    open(position_sheet());
    auto* display = widget<StripDisplay>("lbl_img");
    QCOMPARE(display->contentsRect().size(), QSize(760, 32));
    QCOMPARE(display->fit_scale(), 0.8);
    // Off, a click on the strip does nothing.
    QTest::mouseClick(display, Qt::LeftButton, {}, on_image(at));
    QCOMPARE(conversions(), 0);
    QVERIFY(!state().color_selected);

    widget<QPushButton>("btn_eyedropper")->click();
    QTest::mouseClick(display, Qt::LeftButton, {}, on_image(at));
    const Rgb expected{std::uint8_t(pixel.x() & 0xff), std::uint8_t(pixel.x() >> 8), std::uint8_t(pixel.y())};
    QCOMPARE(state().trans_color, expected);
    QVERIFY(state().color_selected);
    QVERIFY(!state().is_eyedropper);
    QVERIFY(!widget<QPushButton>("btn_eyedropper")->isChecked());
    QCOMPARE(state().trans_mode, TransparencyMode::color);
    QVERIFY(widget<QRadioButton>("rb_color")->isChecked());
    QCOMPARE(conversions(), 1);
    QCOMPARE(strip().pixel(pixel), qRgba(255, 255, 255, 0));
}

// The key is compared with the cut frames before any step, so that is where
// the eyedropper samples: through the resize (nearest pixel) and the trim.
void TransparencyControlsTest::eyedropper_picks_the_sheets_colour_data()
{
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QSize>("resize"); // empty: none
    QTest::addColumn<QPoint>("at"); // of the strip, shown unscaled
    QTest::addColumn<QPoint>("sheet_pixel");
    QTest::newRow("plain") << false << QSize() << QPoint(25, 4) << QPoint(25, 4);
    // The box is x 3..16, y 2..7 of each cell: 14 x 6.
    QTest::newRow("trimmed strip") << true << QSize() << QPoint(14 + 1, 1) << QPoint(20 + 4, 3);
    // Twice the size: strip (9, 7) of a frame lies over cell (4.75, 3.75).
    QTest::newRow("resized strip") << false << QSize(40, 20) << QPoint(40 + 9, 7) << QPoint(20 + 4, 3);
    QTest::newRow("trimmed and resized") << true << QSize(28, 12) << QPoint(28 + 9, 7) << QPoint(20 + 3 + 4, 2 + 3);
}

void TransparencyControlsTest::eyedropper_picks_the_sheets_colour()
{
    QFETCH(bool, trim);
    QFETCH(QSize, resize);
    QFETCH(QPoint, at);
    QFETCH(QPoint, sheet_pixel);
    std::optional<QSize> resize_target;
    if (!resize.isEmpty())
        resize_target = resize;
    host_->trim = trim;
    open(telling_sheet(), 1, 2, {.trim_padding = trim, .resize_target = resize_target});
    auto* display = widget<StripDisplay>("lbl_img");
    auto* swatch = widget<QLabel>("lbl_color_preview");
    const Rgb expected = colour_at(sheet_pixel.x(), sheet_pixel.y());

    widget<QPushButton>("btn_eyedropper")->click();
    // From elsewhere first: the last row's click may have been at this very point.
    QTest::mouseMove(window_->windowHandle(), QPoint(1, 1));
    QTest::mouseMove(window_->windowHandle(), display->mapTo(window_, on_image(at)));
    QCOMPARE(centre_of(swatch), qRgb(expected.red, expected.green, expected.blue));
    QTest::mouseClick(display, Qt::LeftButton, {}, on_image(at));
    QCOMPARE(state().trans_color, expected);
    QCOMPARE(conversions(), 1);
    // The picked colour is keyed in the new strip, in the frame it came from
    // (resampled, the keyed pixel's neighbours still lend it some alpha).
    QVERIFY(qAlpha(strip().pixel(at)) < 255);
}

void TransparencyControlsTest::eyedropper_samples_the_sheet_under_a_keyed_pixel()
{
    auto* display = widget<StripDisplay>("lbl_img");
    auto* eyedropper = widget<QPushButton>("btn_eyedropper");
    eyedropper->click();
    QTest::mouseClick(display, Qt::LeftButton, {}, on_image(QPoint(100, 20))); // green
    QCOMPARE(state().trans_color, (Rgb{10, 200, 30}));
    QCOMPARE(strip().pixel(125, 25), qRgba(255, 255, 255, 0));
    QCOMPARE(strip().pixelColor(0, 0), kMagenta);
    // The keyed pixel shows the checkerboard and stores transparent white,
    // but a pick there takes the sheet's green again: the key stays.
    eyedropper->click();
    QTest::mouseClick(display, Qt::LeftButton, {}, on_image(QPoint(100, 20)));
    QCOMPARE(state().trans_color, (Rgb{10, 200, 30}));
    QCOMPARE(strip().pixel(125, 25), qRgba(255, 255, 255, 0));
}

void TransparencyControlsTest::click_outside_the_strip_keeps_the_eyedropper_on()
{
    auto* display = widget<StripDisplay>("lbl_img");
    widget<QPushButton>("btn_eyedropper")->click();
    // 760 / 0.8 = 950: one past the last column; the row likewise. The
    // display's border lies around the image, so each is a real click.
    for (const QPoint at : {QPoint(760, 5), QPoint(5, 32), QPoint(-1, 5), QPoint(5, -1)}) {
        QVERIFY(!display->strip_pixel(at));
        QTest::mouseClick(display, Qt::LeftButton, {}, on_image(at));
        QVERIFY(state().is_eyedropper);
        QVERIFY(!state().color_selected);
    }
    QCOMPARE(conversions(), 0);
}

void TransparencyControlsTest::hover_changes_only_the_swatch()
{
    auto* swatch = widget<QLabel>("lbl_color_preview");
    auto* display = widget<StripDisplay>("lbl_img");
    // Moves reach the window as the platform delivers them.
    auto hover = [&](QPoint at) { QTest::mouseMove(window_->windowHandle(), display->mapTo(window_, on_image(at))); };
    hover(QPoint(101, 21)); // a move to the same point again is no move at all
    QCOMPARE(centre_of(swatch), qRgb(0, 0, 0)); // eyedropper off: no hover

    widget<QPushButton>("btn_eyedropper")->click();
    hover(QPoint(100, 20));
    QCOMPARE(centre_of(swatch), kGreen.rgb());
    hover(QPoint(10, 10));
    QCOMPARE(centre_of(swatch), kMagenta.rgb());
    hover(QPoint(760, 10)); // outside: the last colour stays
    QCOMPARE(centre_of(swatch), kMagenta.rgb());
    QCOMPARE(conversions(), 0);
    QCOMPARE(state().trans_color, Rgb{});
    QVERIFY(!state().color_selected);
    QCOMPARE(state().trans_mode, TransparencyMode::none);

    // Switched off without a click, the swatch shows the key colour again.
    widget<QPushButton>("btn_eyedropper")->click();
    QCOMPARE(centre_of(swatch), qRgb(0, 0, 0));
}

void TransparencyControlsTest::eyedropper_look_and_cursors()
{
    auto* button = widget<QPushButton>("btn_eyedropper");
    const QRgb off_face = button->grab().toImage().pixel(3, button->height() / 2);
    button->click();
    QVERIFY(button->isChecked());
    QCOMPARE(window_->cursor().shape(), Qt::CrossCursor);
    QCOMPARE(widget<QWidget>("lbl_img")->cursor().shape(), Qt::CrossCursor);
    for (const char* own : {"btn_save", "btn_play", "chk_loop"})
        QCOMPARE(widget<QWidget>(own)->cursor().shape(), Qt::PointingHandCursor);
    // The face takes the eyedropper's cyan, #80deea.
    const QColor on_face = button->grab().toImage().pixelColor(3, button->height() / 2);
    QVERIFY2(on_face.blue() > on_face.red() + 60 && on_face.green() > on_face.red() + 50, qPrintable(on_face.name()));

    const int themes = host_->themes_applied;
    button->click();
    QVERIFY(!button->isChecked());
    QCOMPARE(host_->themes_applied, themes + 1); // the theme's button colours again
    QCOMPARE(window_->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(widget<QWidget>("lbl_img")->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(button->grab().toImage().pixel(3, button->height() / 2), off_face);
}

void TransparencyControlsTest::failed_conversion_keeps_the_last_strip()
{
    const qint64 last_strip = strip().cacheKey();
    const qint64 shown = widget<StripDisplay>("lbl_img")->pixmap().cacheKey();
    QVERIFY(QFile::remove(sheet_path_));
    widget<QRadioButton>("rb_darkness")->click();
    settle();
    const auto& boxes = host_->fake_dialogs.boxes;
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes.front().kind, QStringLiteral("error"));
    QCOMPARE(boxes.front().title, QStringLiteral("Error"));
    QVERIFY2(boxes.front().text.startsWith(QStringLiteral("プレビュー更新エラー: ")), qPrintable(boxes.front().text));
    QVERIFY(boxes.front().text.contains(sheet_path_));
    QCOMPARE(strip().cacheKey(), last_strip);
    QCOMPARE(widget<StripDisplay>("lbl_img")->pixmap().cacheKey(), shown);
    QVERIFY(widget<QRadioButton>("rb_darkness")->isChecked());
    QCOMPARE(state().trans_mode, TransparencyMode::darkness);
}

void TransparencyControlsTest::trim_flag_is_read_at_each_conversion()
{
    // Two 20 x 20 frames, each with content in (5, 5) to (14, 9).
    QImage sheet(40, 20, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    for (int x0 : {0, 20})
        for (int y = 5; y < 10; ++y)
            for (int x = x0 + 5; x < x0 + 15; ++x)
                sheet.setPixelColor(x, y, Qt::blue);
    open(sheet, 1, 2);
    QCOMPARE(strip().size(), QSize(40, 20));
    host_->trim = true; // ticked in the main window after the preview opened
    QCOMPARE(conversions(), 0); // not read until the next conversion
    widget<QRadioButton>("rb_none")->click();
    QCOMPARE(strip().size(), QSize(20, 5));
    const FrameList& frames = window_->player().state().current_frames;
    QCOMPARE(frames.size(), size_t(2));
    QCOMPARE(frames.front().size(), QSize(10, 5));
    QCOMPARE(widget<QLabel>("lbl_info")->text(), QStringLiteral("Strip Result: 20x5 px"));
    QCOMPARE(window_->windowTitle(), QStringLiteral("Preview - 2 Frames"));
}

void TransparencyControlsTest::save_writes_what_the_command_line_writes()
{
    host_->fake_dialogs.colour_answers = {kMagenta};
    widget<QPushButton>("btn_color")->click();
    const QString saved = dir_.filePath("saved.png");
    host_->fake_dialogs.save_answers = {saved};
    settle(); // Save waits for the new strip
    widget<QPushButton>("btn_save")->click();

    const QString expected = dir_.filePath("cli.png");
    QProcess cli;
    cli.start(QStringLiteral(SPRITE_STRIP_PATH),
        {"-q", "-r", "1", "-c", "1", "-m", "color", "-k", "#ff00ff", "-o", expected, sheet_path_});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QImage mine = QImageReader(saved).read().convertToFormat(QImage::Format_ARGB32);
    const QImage theirs = QImageReader(expected).read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!mine.isNull());
    QCOMPARE(mine, theirs);
    QCOMPARE(mine.pixel(0, 0), qRgba(255, 255, 255, 0));
}

void TransparencyControlsTest::rekeying_reads_the_file_only_when_it_changed()
{
    // BMP: a sheet of other colours takes exactly as many bytes.
    QImage red(4, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    open(red, 1, 2, {}, "bmp");
    for (const char* mode : {"rb_darkness", "rb_brightness", "rb_none", "rb_darkness"}) {
        widget<QRadioButton>(mode)->click();
        settle();
    }
    QCOMPARE(host_->file_reads(), 0);
    QCOMPARE(qAlpha(strip().pixel(0, 0)), 76); // red's luma

    // Replaced, with the same size and time: taken as the same file.
    QFileInfo info(sheet_path_);
    const QDateTime modified = info.lastModified();
    QImage blue = red;
    blue.fill(Qt::blue);
    QVERIFY(blue.save(sheet_path_, "BMP"));
    const auto set_modified = [&](const QDateTime& when) {
        QFile file(sheet_path_);
        return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
    };
    QVERIFY(set_modified(modified));
    widget<QRadioButton>("rb_brightness")->click();
    QCOMPARE(qAlpha(strip().pixel(0, 0)), 255 - 76);
    QCOMPARE(host_->file_reads(), 0);

    // A new time says it changed: read once, then kept again.
    QVERIFY(set_modified(modified.addSecs(-60)));
    widget<QRadioButton>("rb_darkness")->click();
    QCOMPARE(strip().pixel(0, 0) & RGB_MASK, qRgb(0, 0, 255) & RGB_MASK);
    QCOMPARE(qAlpha(strip().pixel(0, 0)), 29); // blue's luma
    widget<QRadioButton>("rb_none")->click();
    QCOMPARE(strip().pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(host_->file_reads(), 1);
}

void TransparencyControlsTest::past_the_budget_the_oldest_sheet_is_let_go()
{
    SheetBudget& budget = SheetBudget::instance();
    const auto restore = qScopeGuard([&budget] { budget.set_limit(SheetBudget::kDefaultLimit); });
    // Room for one wide sheet (950 x 40 x 4 bytes) and not two.
    budget.set_limit(200'000);
    QPointer<PreviewWindow> first = window_;
    window_ = nullptr;
    open(wide_sheet());
    QPointer<PreviewWindow> second = window_;
    QVERIFY(!first->state().origin.has_sheet());
    QVERIFY(second->state().origin.has_sheet());

    // The first reads its file again when re-keyed, and the eyedropper
    // still samples its sheet; now the second's is let go.
    window_ = first;
    widget<QRadioButton>("rb_darkness")->click();
    settle();
    QCOMPARE(host_->file_reads(), 1);
    widget<QPushButton>("btn_eyedropper")->click();
    QTest::mouseClick(widget<StripDisplay>("lbl_img"), Qt::LeftButton, {}, on_image(QPoint(100, 20)));
    QCOMPARE(state().trans_color, (Rgb{10, 200, 30}));
    settle(); // the pick converts again, from the sheet kept
    QCOMPARE(host_->file_reads(), 1);
    QVERIFY(first->state().origin.has_sheet());
    QVERIFY(!second->state().origin.has_sheet());
    QVERIFY(budget.held() <= 200'000);

    // The eyedropper of the second brings its sheet back in the background.
    window_ = second;
    widget<QPushButton>("btn_eyedropper")->click();
    settle();
    QCOMPARE(host_->file_reads(), 2);
    QTest::mouseClick(widget<StripDisplay>("lbl_img"), Qt::LeftButton, {}, on_image(QPoint(100, 20)));
    QCOMPARE(state().trans_color, (Rgb{10, 200, 30}));
    QVERIFY(!first->state().origin.has_sheet());
    settle(); // the pick's conversion, from the sheet kept, holds it again when it ends

    // The first's eyedropper is on when the budget lets its sheet go: a
    // click brings it back, and the next one picks.
    window_ = first;
    widget<QPushButton>("btn_eyedropper")->click();
    settle();
    QCOMPARE(host_->file_reads(), 3);
    window_ = second;
    widget<QRadioButton>("rb_darkness")->click();
    settle(); // the second reads its sheet again: the first's goes
    QCOMPARE(host_->file_reads(), 4);
    window_ = first;
    QVERIFY(!first->state().origin.has_sheet());
    QVERIFY(state().is_eyedropper);
    QTest::mouseClick(widget<StripDisplay>("lbl_img"), Qt::LeftButton, {}, on_image(QPoint(242, 5)));
    settle();
    QCOMPARE(host_->file_reads(), 5);
    QVERIFY(first->state().origin.has_sheet());
    QTest::mouseClick(widget<StripDisplay>("lbl_img"), Qt::LeftButton, {}, on_image(QPoint(242, 5)));
    QCOMPARE(state().trans_color, (Rgb{0, 0, 0}));
    QVERIFY(!state().is_eyedropper);
    delete second;
}

void TransparencyControlsTest::closing_the_window_mid_conversion_is_safe()
{
    test::SlowRuns runs;
    host_->convert = test::slow_converter(runs);
    widget<QRadioButton>("rb_darkness")->click();
    auto* progress = window_->findChild<JobProgressBar*>();
    QVERIFY(!progress->isVisible());
    QVERIFY(!widget<QPushButton>("btn_save")->isEnabled());
    QTRY_VERIFY(progress->isVisible());
    // A newer choice replaces the running conversion without waiting for it:
    // the click returns while the old one is held and has not stopped.
    runs.held = true;
    widget<QRadioButton>("rb_brightness")->click();
    QCOMPARE(runs.stopped.load(), 0);
    QVERIFY(window_->converting());
    runs.held = false;
    QTRY_COMPARE(runs.stopped.load(), 1);
    // Closing does not wait either; the job stops on its own, and the sheet
    // it may share stays counted until it has.
    const qint64 held_open = SheetBudget::instance().held();
    QVERIFY(held_open > 0);
    runs.held = true;
    QVERIFY(window_->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window_.isNull());
    QCOMPARE(runs.stopped.load(), 1);
    QCOMPARE(SheetBudget::instance().held(), held_open);
    runs.held = false;
    JobThreads::wait_for_all();
    QCOMPARE(runs.stopped.load(), 2);
    QTRY_COMPARE(SheetBudget::instance().held(), qint64{0});
    QTest::qWait(50); // nothing left to arrive
    QVERIFY(host_->fake_dialogs.boxes.empty());
}

} // namespace sprite

SPRITE_GUI_TEST(transparency_controls_test, sprite::TransparencyControlsTest);
#include "transparency_controls_test.moc"
