#include "gui_test_registry.h"
#include "platform/fake_dialogs.h"
#include "temporary_working_directory.h"

#include "app/about_window.h"
#include "app/root_window.h"
#include "app/sprite_tool_app.h"
#include "app/theme.h"
#include "platform/error_log.h"
#include "platform/qt_dialogs.h"
#include "preview/job_progress_bar.h"
#include "preview/preview_window.h"
#include "preview/transparency_controls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <memory>

namespace sprite {

namespace {

QImage shot(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor at(QWidget* widget, int x, int y)
{
    const QImage image = shot(widget);
    return image.pixelColor(x < 0 ? image.width() + x : x, y < 0 ? image.height() + y : y);
}

QColor middle_left(QWidget* widget, int inset)
{
    return at(widget, inset, widget->height() / 2);
}

// Text is drawn anti-aliased, but its cores carry the exact colour.
bool shows(QWidget* widget, const QColor& colour)
{
    const QImage image = shot(widget);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Whether the indicator of a check box or radio button shows `colour`, up to
// a small blend: round outlines are anti-aliased.
bool indicator_shows(QAbstractButton* button, const QColor& colour)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    const QRect area = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    const QImage image = button->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 12 && std::abs(c.green() - colour.green()) < 12
                && std::abs(c.blue() - colour.blue()) < 12)
                return true;
        }
    return false;
}

// The indicators' outline: three fifths of the way from the background to the text.
QColor boundary_of(const ThemePalette& p)
{
    const auto mix = [](int b, int t) { return (b * 2 + t * 3) / 5; };
    return QColor(mix(p.bg.red(), p.fg.red()), mix(p.bg.green(), p.fg.green()), mix(p.bg.blue(), p.fg.blue()));
}

// The contrast ratio of two colours, by their relative luminance.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most any pixel of `area` in the widget's rendering stands out from `against`.
double strongest_contrast(QWidget* widget, const QRect& area, const QColor& against)
{
    const QImage image = widget->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    double most = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, contrast(image.pixelColor(x, y), against));
    return most;
}

// How little the faintest of a widget's four edges (each side's middle
// pixel) stands out from `against`.
double faintest_edge(QWidget* widget, const QColor& against)
{
    const QImage image = widget->grab().toImage();
    const int w = image.width() - 1;
    const int h = image.height() - 1;
    double least = 21.0;
    for (const QPoint at : {QPoint(w / 2, 0), QPoint(w / 2, h), QPoint(0, h / 2), QPoint(w, h / 2)})
        least = std::min(least, contrast(image.pixelColor(at), against));
    return least;
}

} // namespace

// Colours are checked on what the widgets draw, in both themes.
class ThemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void palettes_hold_the_tabled_colours();
    void themes_data();
    void main_window_draws_the_palette_data() { themes_data(); }
    void main_window_draws_the_palette();
    void keyboard_focus_shows_in_the_text_colour_data() { themes_data(); }
    void keyboard_focus_shows_in_the_text_colour();
    void preview_window_draws_the_palette_data() { themes_data(); }
    void preview_window_draws_the_palette();
    void edges_and_the_active_eyedropper_stand_out_data() { themes_data(); }
    void edges_and_the_active_eyedropper_stand_out();
    void swatch_and_eyedropper_follow_the_theme();
    void about_window_follows_the_theme();
    void about_link_is_ours();
    void dialogs_open_in_the_theme();

private:
    void build(bool dark);
    // The sheet converted in `rows` rows of 2 columns, and its preview.
    PreviewWindow* convert(int rows = 1);
    template <typename T> T* widget(QWidget* in, const char* name) const
    {
        T* found = in->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no widget named %s", name);
        return found;
    }
    const ThemePalette& palette() const { return THEMES.at(app_->is_dark ? "dark" : "light"); }

    test::TemporaryWorkingDirectory dir_;
    test::FakeDialogs dialogs_;
    std::unique_ptr<RootWindow> root_;
    std::unique_ptr<SpriteToolApp> app_;
};

void ThemeTest::initTestCase()
{
    ErrorLog::install(dir_.filePath("error.log"));
    QImage sheet(64, 32, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    QVERIFY(sheet.save(dir_.filePath("sheet.png")));
}

void ThemeTest::init()
{
    dialogs_ = test::FakeDialogs();
}

void ThemeTest::cleanup()
{
    app_.reset();
    root_.reset();
}

void ThemeTest::palettes_hold_the_tabled_colours()
{
    // bg fg entry_bg entry_fg btn_bg btn_fg accent_bg accent_fg preview_bg dnd_area_bg dnd_fg dnd_border link_fg
    const std::map<QString, QStringList> table = {
        {"light",
            {"#f5f9fa", "#263238", "#ffffff", "#263238", "#e0f7fa", "#006064", "#00bcd4", "#ffffff", "#e0e0e0",
                "#e0f2f1", "#006064", "#4dd0e1", "#006064"}},
        {"dark",
            {"#1c2329", "#eceff1", "#263238", "#eceff1", "#37474f", "#80cbc4", "#00acc1", "#ffffff", "#121212",
                "#263238", "#80cbc4", "#0097a7", "#4dd0e1"}},
    };
    QCOMPARE(THEMES.size(), table.size());
    for (const auto& [name, colours] : table) {
        const ThemePalette& p = THEMES.at(name);
        const QStringList held = {p.bg.name(), p.fg.name(), p.entry_bg.name(), p.entry_fg.name(), p.btn_bg.name(),
            p.btn_fg.name(), p.accent_bg.name(), p.accent_fg.name(), p.preview_bg.name(), p.dnd_area_bg.name(),
            p.dnd_fg.name(), p.dnd_border.name(), p.link_fg.name()};
        QCOMPARE(held, colours);
    }
}

void ThemeTest::themes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void ThemeTest::build(bool dark)
{
    root_ = std::make_unique<RootWindow>();
    app_ = std::make_unique<SpriteToolApp>(root_.get(), dialogs_, false);
    root_->show();
    QVERIFY(QTest::qWaitForWindowExposed(root_.get()));
    if (dark)
        widget<QPushButton>(root_.get(), "btn_theme")->click();
    QCOMPARE(app_->is_dark, dark);
}

PreviewWindow* ThemeTest::convert(int rows)
{
    widget<QLineEdit>(root_.get(), "entry_path")->setText(dir_.filePath("sheet.png"));
    widget<QLineEdit>(root_.get(), "entry_rows")->setText(QString::number(rows));
    widget<QLineEdit>(root_.get(), "entry_cols")->setText("2");
    widget<QPushButton>(root_.get(), "btn_preview")->click();
    if (!QTest::qWaitFor([this] { return !app_->converting(); }, 10000))
        return nullptr;
    const auto previews = root_->findChildren<PreviewWindow*>();
    return previews.isEmpty() ? nullptr : previews.back();
}

void ThemeTest::main_window_draws_the_palette()
{
    QFETCH(bool, dark);
    build(dark);
    const ThemePalette& p = palette();
    QCOMPARE(at(root_.get(), 3, 3), p.bg);

    auto* browse = widget<QPushButton>(root_.get(), "btn_browse");
    QCOMPARE(middle_left(browse, 3), p.btn_bg);
    QVERIFY(shows(browse, p.btn_fg));
    for (const char* name : {"btn_theme", "btn_info"})
        QCOMPARE(middle_left(widget<QWidget>(root_.get(), name), 3), p.btn_bg);

    auto* main_button = widget<QPushButton>(root_.get(), "btn_preview");
    QCOMPARE(middle_left(main_button, 3), p.accent_bg);
    QVERIFY(shows(main_button, p.accent_fg));

    auto* drop = widget<QLabel>(root_.get(), "lbl_dnd");
    QCOMPARE(middle_left(drop, 0), p.dnd_border);
    QCOMPARE(middle_left(drop, 1), p.dnd_border);
    QCOMPARE(middle_left(drop, 2), p.dnd_area_bg);
    QCOMPARE(at(drop, -3, 3), p.dnd_area_bg);
    QVERIFY(shows(drop, p.dnd_fg));

    QCOMPARE(at(widget<QLineEdit>(root_.get(), "entry_path"), -8, 8), p.entry_bg);
    // A disabled entry lies on the window's background, its text readable.
    auto* disabled = widget<QLineEdit>(root_.get(), "entry_w");
    QVERIFY(!disabled->isEnabled());
    QCOMPARE(at(disabled, -6, 6), p.bg);
    QVERIFY(strongest_contrast(disabled, disabled->rect().adjusted(3, 3, -3, -3), p.bg) >= 3.0);
    // An entry's frame stands out 3 : 1.
    auto* path_entry = widget<QLineEdit>(root_.get(), "entry_path");
    QVERIFY(contrast(at(path_entry, 0, path_entry->height() / 2), p.bg) >= 3.0);
    // The indicators' outlines stand out 3 : 1.
    auto* resize = widget<QCheckBox>(root_.get(), "chk_resize");
    QStyleOptionButton option;
    option.initFrom(resize);
    const QRect indicator = resize->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, resize);
    QVERIFY(strongest_contrast(resize, indicator, p.bg) >= 3.0);

    auto* group = widget<QGroupBox>(root_.get(), "setting_frame");
    QCOMPARE(at(group, -20, -8), p.bg);
    // The title band alone: the group's children draw in fg too.
    const QImage title = group->grab(QRect(0, 0, group->width(), group->fontMetrics().height())).toImage();
    QLabel band;
    band.setPixmap(QPixmap::fromImage(title));
    band.resize(title.size());
    QVERIFY(shows(&band, p.fg));

    // The notice, made grey, is an ordinary label to the theme.
    auto* notice = widget<QLabel>(root_.get(), "lbl_dnd_notice");
    QVERIFY(shows(notice, p.fg));
    QVERIFY(!shows(notice, QColor(190, 190, 190)));

    // An unchecked box still shows its outline, on a dark background too.
    QVERIFY(indicator_shows(widget<QAbstractButton>(root_.get(), "chk_trim"), boundary_of(p)));

    // A conversion's progress: the groove like an entry, the text readable on it.
    auto* progress = root_->findChild<JobProgressBar*>();
    progress->setValue(0);
    progress->setFormat(QStringLiteral("cutting %p%"));
    progress->show();
    QCOMPARE(at(progress, -6, progress->height() / 2), p.entry_bg);
    QVERIFY(shows(progress, p.entry_fg));
}

void ThemeTest::keyboard_focus_shows_in_the_text_colour()
{
    QFETCH(bool, dark);
    build(dark);
    root_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(root_.get()));
    auto* browse = widget<QPushButton>(root_.get(), "btn_browse");
    auto* main_button = widget<QPushButton>(root_.get(), "btn_preview");
    // Focus starts in the path entry, and a click on a button leaves it there.
    QCOMPARE(QApplication::focusWidget(), widget<QWidget>(root_.get(), "entry_path"));
    QTest::mouseClick(widget<QPushButton>(root_.get(), "btn_theme"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), widget<QWidget>(root_.get(), "entry_path"));
    QCOMPARE(app_->is_dark, !dark);
    widget<QPushButton>(root_.get(), "btn_theme")->click();
    main_button->setFocus();
    // Unfocused, a button's edge is its boundary, 3 : 1 against the window.
    QCOMPARE(middle_left(browse, 0), boundary_of(palette()));
    QVERIFY(contrast(middle_left(browse, 0), palette().bg) >= 3.0);
    QCOMPARE(middle_left(main_button, 0), palette().fg);
    browse->setFocus();
    QCOMPARE(middle_left(browse, 0), palette().fg);
    QCOMPARE(middle_left(main_button, 0), boundary_of(palette()));
}

void ThemeTest::preview_window_draws_the_palette()
{
    QFETCH(bool, dark);
    build(dark); // a window opened while dark opens dark
    PreviewWindow* preview = convert();
    QVERIFY(preview);
    const ThemePalette& p = palette();
    QCOMPARE(at(preview, 3, 3), p.bg);
    // The separator takes the window background: no line.
    auto* sep = widget<QWidget>(preview, "sep");
    QCOMPARE(at(sep, sep->width() / 2, 0), p.bg);
    for (const char* name : {"btn_zoom_in", "btn_zoom_out", "btn_play", "btn_color"})
        QCOMPARE(middle_left(widget<QWidget>(preview, name), 3), p.btn_bg);
    QCOMPARE(middle_left(widget<QWidget>(preview, "btn_save"), 3), p.accent_bg);
    QCOMPARE(at(widget<QLabel>(preview, "lbl_info"), 0, 0), p.bg);
    // The displays show their own background in a band around the image;
    // the animation display, which has the focus, rings it in the text colour.
    QCOMPARE(at(widget<QWidget>(preview, "lbl_img"), 0, 0), p.preview_bg);
    auto* anim = widget<QWidget>(preview, "lbl_anim");
    QVERIFY(anim->hasFocus());
    QCOMPARE(at(anim, 0, 0), p.fg);
    QCOMPARE(at(anim, 1, 1), p.preview_bg);
    widget<QWidget>(preview, "btn_play")->setFocus();
    QCOMPARE(at(anim, 0, 0), p.preview_bg);
    for (const char* name : {"rb_none", "rb_color"})
        QVERIFY(indicator_shows(widget<QAbstractButton>(preview, name), boundary_of(p)));
    // The FPS slider's groove stands out 3 : 1 from the background, away from its handle.
    auto* fps = widget<QWidget>(preview, "sld_fps");
    QVERIFY(contrast(at(fps, fps->width() * 3 / 4, fps->height() / 2), p.bg) >= 3.0);
    QVERIFY(shows(widget<QLabel>(preview, "lbl_info"), p.fg));
    // A disabled button looks it: its text dimmed, still readable on its face.
    auto* save_as = widget<QPushButton>(preview, "btn_save_as");
    QVERIFY(shows(save_as, p.btn_fg));
    save_as->setEnabled(false);
    QVERIFY(!shows(save_as, p.btn_fg));
    QVERIFY(strongest_contrast(save_as, save_as->rect().adjusted(3, 3, -3, -3), p.btn_bg) >= 3.0);
    save_as->setEnabled(true);

    // One press recolours the open preview too.
    widget<QPushButton>(root_.get(), "btn_theme")->click();
    QCOMPARE(at(preview, 3, 3), palette().bg);
    QCOMPARE(middle_left(widget<QWidget>(preview, "btn_save"), 3), palette().accent_bg);
}

// Every control's edge and text 3 : 1 against what lies behind it, measured
// on the rendering: entries, raised buttons, and the eyedropper while on.
void ThemeTest::edges_and_the_active_eyedropper_stand_out()
{
    QFETCH(bool, dark);
    build(dark);
    PreviewWindow* preview = convert(2); // two rows: the row chooser shows
    QVERIFY(preview);
    const ThemePalette& p = palette();
    QStringList faint;
    const auto check_edges = [&](QWidget* window, const char* name) {
        const double ratio = faintest_edge(widget<QWidget>(window, name), p.bg);
        if (ratio < 3.0)
            faint << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(ratio, 0, 'f', 2);
    };
    for (const char* name : {"entry_path", "entry_rows", "entry_cols", "btn_browse"})
        check_edges(root_.get(), name);
    for (const char* name : {"btn_color", "btn_eyedropper", "btn_save", "btn_save_as", "cmb_rows"})
        check_edges(preview, name);
    // The row chooser in the theme's button colours, its text readable.
    auto* rows = widget<QWidget>(preview, "cmb_rows");
    QCOMPARE(middle_left(rows, 3), p.btn_bg);
    QVERIFY(shows(rows, p.btn_fg));
    auto* eyedropper = widget<QPushButton>(preview, "btn_eyedropper");
    eyedropper->click();
    QVERIFY(eyedropper->isChecked());
    check_edges(preview, "btn_eyedropper");
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral(", "))));
    // Its text on its cyan face.
    const QColor face = middle_left(eyedropper, 4);
    QCOMPARE(face, QColor(0x80, 0xde, 0xea));
    const double text = strongest_contrast(eyedropper, eyedropper->rect().adjusted(4, 4, -4, -4), face);
    QVERIFY2(text >= 3.0, qPrintable(QString::number(text)));
}

void ThemeTest::swatch_and_eyedropper_follow_the_theme()
{
    build(false);
    PreviewWindow* preview = convert();
    QVERIFY(preview);
    auto* swatch = widget<QLabel>(preview, "lbl_color_preview");
    auto centre = [&](QWidget* w) { return at(w, w->width() / 2, w->height() / 2); };
    QCOMPARE(centre(swatch), palette().bg); // created black, shown as the window

    dialogs_.colour_answers = {QColor(200, 10, 20)};
    widget<QPushButton>(preview, "btn_color")->click();
    QCOMPARE(centre(swatch), QColor(200, 10, 20));
    widget<QPushButton>(root_.get(), "btn_theme")->click();
    QCOMPARE(centre(swatch), palette().bg);
    QCOMPARE(preview->transparency().state().trans_color, (Rgb{200, 10, 20})); // the key colour stays

    auto* eyedropper = widget<QPushButton>(preview, "btn_eyedropper");
    eyedropper->click();
    QCOMPARE(middle_left(eyedropper, 4), QColor(0x80, 0xde, 0xea));
    QVERIFY(shows(eyedropper, QColor(0x1c, 0x23, 0x29))); // dark text on the cyan, in either theme
    // A theme switch while on gives the ordinary colours; it stays sunken.
    widget<QPushButton>(root_.get(), "btn_theme")->click();
    QCOMPARE(middle_left(eyedropper, 4), palette().btn_bg);
    QVERIFY(eyedropper->isChecked());
    eyedropper->click();
    QCOMPARE(middle_left(eyedropper, 4), palette().btn_bg);
    QVERIFY(!eyedropper->isChecked());
    QCOMPARE(centre(swatch), QColor(200, 10, 20)); // switched off: the key colour again
}

// The link is the project's address when one was configured, else the user
// guide: the installed one beside the program, else the sources' own.
void ThemeTest::about_link_is_ours()
{
    QCOMPARE(AboutWindow::address(QStringLiteral("https://sprites.test/tool"), QStringLiteral("/usr/bin")),
        QUrl(QStringLiteral("https://sprites.test/tool")));
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    const QUrl from_sources = AboutWindow::address(QString(), prefix.filePath(QStringLiteral("bin")));
    QVERIFY(from_sources.isLocalFile());
    QVERIFY2(QFileInfo::exists(from_sources.toLocalFile()), qPrintable(from_sources.toString()));
    const QString installed = prefix.filePath(QStringLiteral("share/doc/sprite-strip-tool/user-guide.md"));
    QVERIFY(QDir().mkpath(QFileInfo(installed).absolutePath()));
    QFile guide(installed);
    QVERIFY(guide.open(QIODevice::WriteOnly));
    guide.close();
    QCOMPARE(AboutWindow::address(QString(), prefix.filePath(QStringLiteral("bin"))), QUrl::fromLocalFile(installed));
}

void ThemeTest::about_window_follows_the_theme()
{
    build(false);
    for (int i = 0; i < 3; ++i)
        widget<QPushButton>(root_.get(), "btn_info")->click();
    const auto abouts = root_->findChildren<AboutWindow*>();
    QCOMPARE(abouts.size(), 3);
    AboutWindow* about = abouts.front();
    QCOMPARE(about->windowTitle(), QStringLiteral("About"));
    QCOMPARE(about->minimumSize(), QSize(320, 220));
    QCOMPARE(about->maximumSize(), QSize(320, 220));
    QVERIFY(!about->isModal());
    auto* link = widget<QLabel>(about, "lbl_link");
    QVERIFY(link->property("is_link").toBool());
    QCOMPARE(link->toolTip(), AboutWindow::address().toDisplayString(QUrl::PreferLocalFile));
    QVERIFY(link->sizeHint().width() <= about->width());
    // The build's version and the main window's own title, not copies of them.
    QStringList texts;
    for (const QLabel* label : about->findChildren<QLabel*>())
        texts << label->text();
    QVERIFY2(texts.contains(root_->windowTitle()), qPrintable(texts.join(u'|')));
    QVERIFY2(texts.contains(QStringLiteral("Version " SPRITE_TOOL_VERSION)), qPrintable(texts.join(u'|')));
    QVERIFY(shows(link, palette().link_fg));
    QCOMPARE(at(about, 2, 2), palette().bg);

    widget<QPushButton>(root_.get(), "btn_theme")->click();
    QVERIFY(shows(link, palette().link_fg));
    QCOMPARE(at(about, 2, 2), palette().bg);
    QCOMPARE(middle_left(widget<QWidget>(about, "btn_close"), 3), palette().btn_bg);

    // The link opens in the browser; a browser that fails changes nothing.
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(dialogs_.opened_urls, QStringList{AboutWindow::address().toString()});
    QVERIFY(about->isVisible());
    QPointer<AboutWindow> closing = about;
    widget<QPushButton>(about, "btn_close")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closing);
    QCOMPARE(root_->findChildren<AboutWindow*>().size(), 2);
}

// Boxes and the colour chooser are Qt's own, dressed in the theme: in the
// dark theme nothing of them stays light.
void ThemeTest::dialogs_open_in_the_theme()
{
    const ThemePalette& dark = THEMES.at("dark");
    QtDialogs dialogs;
    dialogs.set_styler([&dark](QWidget& dialog) { dress_dialog(dialog, dark); });
    QWidget owner;
    owner.show();
    // Grabs the dialog when it has shown, then closes it.
    QImage seen;
    const auto grab_and_close = [&seen] {
        QTimer::singleShot(200, [&seen] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            seen = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
            dialog->close();
        });
    };
    grab_and_close();
    dialogs.show_error(&owner, QStringLiteral("入力エラー"), QStringLiteral("行数と列数は1以上の整数にしてください。"));
    QVERIFY(!seen.isNull());
    QCOMPARE(seen.pixelColor(2, 2), dark.bg);
    QCOMPARE(seen.pixelColor(seen.width() - 3, seen.height() / 2), dark.bg);

    seen = QImage();
    grab_and_close();
    QCOMPARE(dialogs.choose_color(&owner, Qt::magenta), std::nullopt); // closed, not chosen
    QVERIFY(!seen.isNull());
    QCOMPARE(seen.pixelColor(2, 2), dark.bg);
    // No light field anywhere in it but the colours it offers: count the
    // pixels far lighter than the theme's entries.
    qsizetype light = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x) {
            const QColor c = seen.pixelColor(x, y);
            light += c.red() > 230 && c.green() > 230 && c.blue() > 230;
        }
    QVERIFY2(light < seen.width() * seen.height() / 20, qPrintable(QString::number(light)));
}

} // namespace sprite

SPRITE_GUI_TEST(theme_test, sprite::ThemeTest);
#include "theme_test.moc"
