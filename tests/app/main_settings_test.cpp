#include "gui_test_registry.h"
#include "platform/fake_dialogs.h"
#include "support/grid_sheets.h"
#include "temporary_working_directory.h"

#include "app/main_settings.h"
#include "app/root_window.h"
#include "app/sheet_view.h"
#include "app/sprite_tool_app.h"
#include "platform/error_log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace sprite {

using Number = MainSettings::Number;

class MainSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void settings_say_a_change_once_and_read_their_numbers();
    void the_widgets_are_views_of_the_settings();

private:
    template <typename T> T* widget(const char* name) const
    {
        T* found = root_->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no widget named %s", name);
        return found;
    }

    QTemporaryDir dir_;
    test::TemporaryWorkingDirectory working_; // where the settings file lives
    test::FakeDialogs dialogs_;
    std::unique_ptr<RootWindow> root_;
    std::unique_ptr<SpriteToolApp> app_;
};

void MainSettingsTest::init()
{
    ErrorLog::install(dir_.filePath("error.log"));
    root_ = std::make_unique<RootWindow>();
    app_ = std::make_unique<SpriteToolApp>(root_.get(), dialogs_, true);
}

void MainSettingsTest::cleanup()
{
    app_.reset();
    root_.reset();
}

// A setting changed says so once, and not when set to what it holds; the
// numbers read through the one parser, and the offset and spacing only
// where both entries are whole numbers of 0 or more.
void MainSettingsTest::settings_say_a_change_once_and_read_their_numbers()
{
    MainSettings settings;
    QCOMPARE(settings.number(Number::rows), 4);
    QCOMPARE(settings.offset(), QPoint(0, 0));
    QSignalSpy numbers(&settings, &MainSettings::number_changed);
    settings.set_text(Number::rows, QStringLiteral(" 2.9 "));
    settings.set_text(Number::rows, QStringLiteral(" 2.9 "));
    QCOMPARE(numbers.count(), 1);
    QCOMPARE(settings.number(Number::rows), 2);
    QCOMPARE(settings.inputs().rows_var, QStringLiteral(" 2.9 ")); // quoted as typed where it fails

    settings.set_text(Number::offset_y, QStringLiteral("x"));
    QCOMPARE(settings.offset(), std::nullopt);
    settings.set_text(Number::offset_y, QStringLiteral("-1"));
    QCOMPARE(settings.offset(), std::nullopt);
    settings.set_text(Number::spacing_x, QStringLiteral("3"));
    QCOMPARE(settings.spacing(), QSize(3, 0));

    numbers.clear();
    settings.set_grid({.rows = 2, .cols = 5, .offset = {7, 0}, .spacing = {3, 0}});
    QCOMPARE(numbers.count(), 4); // rows (" 2.9 " becomes "2"), cols and the offset; the spacing held its values
    QCOMPARE(settings.offset(), QPoint(7, 0));

    QSignalSpy trims(&settings, &MainSettings::trim_padding_changed);
    settings.set_trim_padding(false);
    settings.set_trim_padding(true);
    QCOMPARE(trims.count(), 1);
}

// Typing sets the settings; settings changed elsewhere (Detect, a drop,
// Browse) show in the widgets; the sheet view and a preview's live read of
// the trim flag read the settings.
void MainSettingsTest::the_widgets_are_views_of_the_settings()
{
    MainSettings& settings = app_->main_settings();
    auto* rows = widget<QLineEdit>("entry_rows");
    rows->setText(QStringLiteral("3"));
    QCOMPARE(settings.number(Number::rows), 3);
    widget<QLineEdit>("entry_spacing_y")->setText(QStringLiteral("2"));
    QCOMPARE(settings.spacing(), QSize(0, 2));

    settings.set_grid({.rows = 1, .cols = 5, .offset = {4, 6}, .spacing = {1, 0}});
    QCOMPARE(rows->text(), QStringLiteral("1"));
    QCOMPARE(widget<QLineEdit>("entry_cols")->text(), QStringLiteral("5"));
    QCOMPARE(widget<QLineEdit>("entry_offset_x")->text(), QStringLiteral("4"));
    QCOMPARE(widget<QLineEdit>("entry_offset_y")->text(), QStringLiteral("6"));
    QCOMPARE(widget<QLineEdit>("entry_spacing_x")->text(), QStringLiteral("1"));
    QCOMPARE(widget<QLineEdit>("entry_spacing_y")->text(), QStringLiteral("0"));

    // The sheet view cuts as the settings say.
    const QString sheet = dir_.filePath("five.png");
    QVERIFY(test::grid_sheet({.rows = 1, .cols = 5, .cell = {40, 40}}).save(sheet));
    settings.set_sheet_path(sheet);
    QCOMPARE(widget<QLineEdit>("entry_path")->text(), sheet);
    auto* view = widget<SheetView>("sheet_view");
    QTRY_VERIFY(view->sheet() && !view->reading());
    settings.set_grid({.rows = 1, .cols = 5});
    QCOMPARE(widget<QLabel>("lbl_sheet_caption")->text(), QStringLiteral("5 frames of 40 × 40 px"));
    widget<QLineEdit>("entry_cols")->setText(QStringLiteral("x"));
    QCOMPARE(widget<QLabel>("lbl_sheet_caption")->text(), QStringLiteral("columns?"));

    // The check boxes and the chooser, both ways; the resize entries follow
    // the resize setting.
    settings.set_trim_padding(true);
    QVERIFY(widget<QCheckBox>("chk_trim")->isChecked());
    QVERIFY(app_->trim_padding()); // what an open preview reads at its next re-conversion
    widget<QCheckBox>("chk_trim")->setChecked(false);
    QVERIFY(!settings.trim_padding());
    settings.set_resize_enabled(true);
    QVERIFY(widget<QCheckBox>("chk_resize")->isChecked());
    QVERIFY(widget<QLineEdit>("entry_w")->isEnabled());
    auto* filter = widget<QComboBox>("cmb_resize_filter");
    settings.set_resize_filter(ResizeFilter::nearest);
    QCOMPARE(ResizeFilter(filter->currentData().toInt()), ResizeFilter::nearest);
    filter->setCurrentIndex(filter->findData(int(ResizeFilter::lanczos)));
    QCOMPARE(settings.resize_filter(), ResizeFilter::lanczos);
    widget<QLineEdit>("entry_h")->setText(QStringLiteral("48"));
    QCOMPARE(settings.inputs().resize_h, QStringLiteral("48"));
}

} // namespace sprite

SPRITE_GUI_TEST(main_settings_test, sprite::MainSettingsTest);
#include "main_settings_test.moc"
