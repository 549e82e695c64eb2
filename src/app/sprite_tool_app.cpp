// The main window: its inputs and buttons, drops, themes, and the preview windows it hosts.

#include "sprite_tool_app.h"

#include "about_window.h"
#include "codecs/input_formats.h"
#include "conversion_request.h"
#include "export/sheet_job.h"
#include "jobs/background_job.h"
#include "pasted_path.h"
#include "platform/dialogs.h"
#include "platform/window_geometry.h"
#include "preview/converted_sheet.h"
#include "preview/job_progress_bar.h"
#include "program_info.h"
#include "root_window.h"
#include "setting_views.h"
#include "sheet_view.h"
#include "theme.h"
#include "ui_kit/app_fonts.h"
#include "ui_kit/widget_builders.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace sprite {
namespace {

// A relative path, so the icon is looked for in the working directory. It is optional: the
// constructor sets it only when the file exists and can be read as an image.
const QString kIconFile = QStringLiteral("icon.ico");
// Width by height, in the text form apply_geometry_text reads. It serves when no geometry is
// stored or the stored one cannot be applied.
const QString kMainGeometry = QStringLiteral("700x920");

// The main button's text while no conversion runs.
QString main_button_text()
{
    // Qt takes a single ampersand in a button's text as the mark of a shortcut key, so the
    // translated text passes through literal_ampersands. Both create_widgets and end_conversion
    // take the text from here, so the button returns to exactly the label it began with.
    return literal_ampersands(QCoreApplication::translate("SpriteToolApp", "プレビュー & 保存 (Preview & Save)"));
}

} // namespace

// The widgets come first, since the drag feedback, the key handling and the focus all use members
// that create_widgets fills. Several callbacks set here capture `this`; the destructor takes back
// the dialogs' styler, as the dialogs are only referred to, not owned.
SpriteToolApp::SpriteToolApp(RootWindow* root_window, Dialogs& dialogs, bool dnd_available)
    : root(root_window), dialogs_(dialogs), dnd_available_(dnd_available)
{
    root->setWindowTitle(kProgramTitle);
    // canRead also tests that Qt has a reader for the file's format, so a damaged or unsupported
    // icon leaves the default one in place.
    if (QFileInfo::exists(kIconFile) && QImageReader(kIconFile).canRead())
        root->setWindowIcon(QIcon(kIconFile));
    create_widgets();
    if (dnd_available_) {
        root->enable_file_drops([this](const QString& data) { drop_file(data); });
        // The palette is asked for at each drag, not captured, so the label is painted in the
        // theme shown at that moment.
        root->set_drag_feedback([this](bool armed) { paint_drop_label(*lbl_dnd_, current_palette(), armed); });
    }
    load_window_settings();
    // Return or Enter converts from an entry, or from a check box (as right
    // after ticking one); buttons take Return for themselves. It never cancels.
    const auto convert_by_key = [this] {
        // A click on the main button cancels while a job runs, hence the test. Going through
        // click() keeps the double click guard of on_main_button in force for the keys too.
        if (!converting())
            btn_preview_->click();
    };
    for (QLineEdit* entry :
        {entry_path_.data(), entry_rows_.data(), entry_cols_.data(), entry_w_.data(), entry_h_.data()})
        QObject::connect(entry, &QLineEdit::returnPressed, root, convert_by_key);
    // Return and Enter on the keypad are separate keys in Qt, so each box gets a shortcut for
    // both. With WidgetShortcut they act only while that box has the focus, and leave the keys
    // alone elsewhere.
    for (QCheckBox* box : {chk_trim_.data(), chk_resize_.data()})
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
            QObject::connect(new QShortcut(QKeySequence(key), box, nullptr, nullptr, Qt::WidgetShortcut),
                &QShortcut::activated, root, convert_by_key);
    entry_path_->setFocus(); // where a new user starts: the sheet's path
    root->set_close_action([this] { on_main_closing(); });
    // Painted once the widgets exist. is_dark starts out false, so the window first shows the
    // light theme.
    apply_theme(*root);
    // Boxes and choosers open in the theme the windows show.
    dialogs_.set_styler([this](QWidget& dialog) { dress_dialog(dialog, current_palette()); });
}

// Builds the window from top to bottom and ties the inputs to main_settings_ through the bind
// functions; conversions read the settings, not the widgets. Called once, by the constructor: a
// second call would overwrite the widget members.
void SpriteToolApp::create_widgets()
{
    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* main_frame = new QWidget;
    main_frame->setObjectName(QStringLiteral("main_frame"));
    outer->addWidget(main_frame);
    auto* main = box_layout<QVBoxLayout>(main_frame, 20);

    // Header: "🌗 Theme" at the right edge, "ℹ️ Info" to its left.
    auto* header = box_layout<QHBoxLayout>(nullptr, 0);
    header->addStretch();
    QPushButton* btn_info
        = flat_button(QCoreApplication::translate("SpriteToolApp", "ℹ️ Info"), FONT_SMALL(), "btn_info");
    QObject::connect(btn_info, &QPushButton::clicked, root, [this] { show_about(); });
    pack(header, btn_info, 10, 10);
    QPushButton* btn_theme
        = flat_button(QCoreApplication::translate("SpriteToolApp", "🌗 Theme"), FONT_SMALL(), "btn_theme");
    QObject::connect(btn_theme, &QPushButton::clicked, root, [this] { toggle_theme(); });
    pack(header, btn_theme);
    main->addLayout(header);
    main->addSpacing(5);

    // 1. File choice.
    QGroupBox* file_frame
        = group(literal_ampersands(QCoreApplication::translate("SpriteToolApp", "1. ファイル選択 (Drag & Drop)")),
            "file_frame");
    auto* file = box_layout<QVBoxLayout>(file_frame, 15);
    auto* entry_frame = box_layout<QHBoxLayout>(nullptr, 0);
    entry_path_ = new QLineEdit;
    entry_path_->setObjectName(QStringLiteral("entry_path"));
    entry_path_->setFont(FONT_MAIN());
    entry_path_->setTextMargins(0, 4, 0, 4);
    // A line edit takes dropped text by default and would insert it at the cursor. With this off,
    // the drag passes on to the widgets around it, so that a drop over the entry can still replace
    // the whole path.
    entry_path_->setAcceptDrops(false);
    bind_path(*entry_path_, main_settings_);
    pack(entry_frame, entry_path_, 0, 10, 1);
    QPushButton* btn_browse
        = flat_button(QCoreApplication::translate("SpriteToolApp", "参照"), FONT_MAIN(), "btn_browse");
    btn_browse->setFixedWidth(chars_wide(btn_browse->font(), 8) + 8);
    QObject::connect(btn_browse, &QPushButton::clicked, root, [this] { select_file(); });
    pack(entry_frame, btn_browse);
    file->addLayout(entry_frame);
    lbl_dnd_
        = text_label(QCoreApplication::translate("SpriteToolApp", "📂 ここに画像をドラッグ & ドロップ"), FONT_MAIN());
    lbl_dnd_->setObjectName(QStringLiteral("lbl_dnd"));
    lbl_dnd_->setAlignment(Qt::AlignCenter);
    lbl_dnd_->setFrameShape(QFrame::Box);
    lbl_dnd_->setLineWidth(1);
    // 20 pixels of own padding above and below the text, inside the border.
    lbl_dnd_->setMinimumHeight(QFontMetrics(lbl_dnd_->font()).height() + 2 * 20 + 2 * lbl_dnd_->frameWidth());
    lbl_dnd_->setCursor(Qt::PointingHandCursor);
    lbl_dnd_->setProperty("is_dnd_area", true);
    pack(file, lbl_dnd_, 15, 0);
    if (!dnd_available_) {
        QLabel* notice
            = text_label(QCoreApplication::translate("SpriteToolApp", "※DnD機能無効 (ドラッグ&ドロップ未インストール)"),
                FONT_SMALL());
        notice->setObjectName(QStringLiteral("lbl_dnd_notice"));
        QPalette grey = notice->palette();
        grey.setColor(QPalette::WindowText, QColor(190, 190, 190));
        notice->setPalette(grey);
        pack(file, notice, 5, 0, 0, Qt::AlignLeft);
    }
    pack(main, file_frame, 5, 15);

    // 2. Grid.
    QGroupBox* setting_frame = group(QCoreApplication::translate("SpriteToolApp", "2. 分割設定"), "setting_frame");
    auto* setting_rows = box_layout<QVBoxLayout>(setting_frame, 15);
    auto* setting = box_layout<QHBoxLayout>(nullptr, 0);
    setting_rows->addLayout(setting);
    pack(setting, text_label(QCoreApplication::translate("SpriteToolApp", "行数 (Rows):"), FONT_MAIN()));
    entry_rows_ = number_entry(QString::number(GridRequest::kDefaultRows), "entry_rows", 2);
    bind_number(*entry_rows_, main_settings_, MainSettings::Number::rows);
    pack(setting, entry_rows_, 10, 10);
    pack(setting, text_label(QCoreApplication::translate("SpriteToolApp", "列数 (Columns):"), FONT_MAIN()), 30, 0);
    entry_cols_ = number_entry(QString::number(GridRequest::kDefaultCols), "entry_cols", 2);
    bind_number(*entry_cols_, main_settings_, MainSettings::Number::cols);
    pack(setting, entry_cols_, 10, 10);
    QPushButton* btn_detect = flat_button(
        QCoreApplication::translate("SpriteToolApp", "グリッド検出 (Detect grid)"), FONT_SMALL(), "btn_detect");
    // sheet_view_ is still null here, as it is created at the end of this function; the lambda
    // reads the member only when clicked. The answer comes later, by the view's grid_detected
    // signal.
    QObject::connect(btn_detect, &QPushButton::clicked, root, [this] { sheet_view_->detect(); });
    pack(setting, btn_detect, 20, 0);
    setting->addStretch();
    // Where the cells lie, in a row of its own below the grid's.
    auto* layout_row = box_layout<QHBoxLayout>(nullptr, 0);
    layout_entries_.create_widgets(*layout_row, main_settings_);
    setting_rows->addSpacing(8);
    setting_rows->addLayout(layout_row);
    pack(main, setting_frame, 10, 10);

    // 3. Processing options.
    QGroupBox* process_frame
        = group(QCoreApplication::translate("SpriteToolApp", "3. 加工オプション"), "process_frame");
    auto* process = box_layout<QVBoxLayout>(process_frame, 15);
    chk_trim_ = check_box(QCoreApplication::translate("SpriteToolApp", "余白を自動削除 (Trim Padding)"), "chk_trim");
    bind_trim(*chk_trim_, main_settings_);
    pack(process, chk_trim_, 0, 0, 0, Qt::AlignLeft);
    auto* resize_box = box_layout<QHBoxLayout>(nullptr, 0);
    chk_resize_ = check_box(QCoreApplication::translate("SpriteToolApp", "リサイズ:"), "chk_resize");
    bind_resize(*chk_resize_, main_settings_);
    pack(resize_box, chk_resize_);
    entry_w_ = number_entry(QStringLiteral("32"), "entry_w", 2);
    // Both size entries and the filter start disabled; after that toggle_resize alone switches
    // them, so the three stay in step.
    entry_w_->setEnabled(false);
    bind_number(*entry_w_, main_settings_, MainSettings::Number::resize_width);
    pack(resize_box, entry_w_, 10, 10);
    pack(resize_box, text_label(QCoreApplication::translate("SpriteToolApp", "x"), FONT_MAIN()));
    entry_h_ = number_entry(QStringLiteral("32"), "entry_h", 2);
    entry_h_->setEnabled(false);
    bind_number(*entry_h_, main_settings_, MainSettings::Number::resize_height);
    pack(resize_box, entry_h_, 10, 10);
    pack(resize_box, text_label(QCoreApplication::translate("SpriteToolApp", "px"), FONT_MAIN()));
    // Lanczos blurs pixel art, which keeps its pixels only with nearest neighbour.
    cmb_resize_filter_ = new QComboBox;
    cmb_resize_filter_->setObjectName(QStringLiteral("cmb_resize_filter"));
    cmb_resize_filter_->setFont(FONT_MAIN());
    // Each item carries its ResizeFilter value as item data, so the choice can be told apart
    // without its translated text.
    cmb_resize_filter_->addItem(QCoreApplication::translate("SpriteToolApp", "Lanczos"), int(ResizeFilter::lanczos));
    cmb_resize_filter_->addItem(
        QCoreApplication::translate("SpriteToolApp", "Nearest (pixel art)"), int(ResizeFilter::nearest));
    cmb_resize_filter_->setEnabled(false);
    bind_filter(*cmb_resize_filter_, main_settings_);
    // Follows the setting rather than the check box, so the entries are switched whatever changed
    // the setting.
    QObject::connect(&main_settings_, &MainSettings::resize_enabled_changed, root, [this] { toggle_resize(); });
    pack(resize_box, cmb_resize_filter_, 10, 0);
    resize_box->addStretch();
    process->addSpacing(5);
    process->addLayout(resize_box);
    process->addSpacing(5);
    pack(main, process_frame, 10, 10);

    // The main button, two lines high; spare height stays below it.
    btn_preview_ = flat_button(main_button_text(), FONT_BOLD(), "btn_preview");
    // The height grows with the font: a line spacing of 20 pixels gives 2 * 20 + 8 = 48.
    btn_preview_->setMinimumHeight(QFontMetrics(btn_preview_->font()).lineSpacing() * 2 + 8);
    btn_preview_->setProperty("is_accent", true);
    QObject::connect(btn_preview_, &QPushButton::clicked, root, [this] { on_main_button(); });
    pack(main, btn_preview_, 20, 0);
    progress_ = new JobProgressBar;
    progress_->setFont(FONT_SMALL());
    pack(main, progress_, 10, 0);

    create_sheet_view(*main);
}

// The path goes into the settings first: read_now takes no path and only starts the read already
// waiting, so in the other order it would miss the new sheet.
void SpriteToolApp::set_sheet_path(const QString& path)
{
    main_settings_.set_sheet_path(path);
    sheet_view_->read_now(); // dropped or chosen, not typed: no pause for more keys
}

void SpriteToolApp::toggle_resize()
{
    const bool enabled = main_settings_.resize_enabled();
    entry_w_->setEnabled(enabled);
    entry_h_->setEnabled(enabled);
    cmb_resize_filter_->setEnabled(enabled);
}

// The chooser opens in the folder of the path entered, even if the file itself does not exist:
// "/art/hero.png" gives "/art" when that folder is there. Otherwise it opens in browse_folder_,
// which is empty until a first sheet is chosen.
void SpriteToolApp::select_file()
{
    // The folder of the sheet already named, else where the last one was found.
    const QFileInfo named(main_settings_.sheet_path().trimmed());
    // The empty path is ruled out first, because a QDir made from one stands for the working
    // directory, which exists, and browse_folder_ would never be used.
    const QString folder
        = !named.filePath().isEmpty() && named.absoluteDir().exists() ? named.absolutePath() : browse_folder_;
    const QString chosen = dialogs_.open_image_file(root, folder, readable_extensions());
    // An empty answer means nothing was chosen: the path, the view and the remembered folder all
    // stay as they were.
    if (chosen.isEmpty())
        return;
    main_settings_.set_sheet_path(chosen);
    sheet_view_->read_now();
    browse_folder_ = QFileInfo(chosen).absolutePath();
}

void SpriteToolApp::drop_file(const QString& data)
{
    // Braces are removed only as a pair: "{/my art/hero.png}" becomes "/my art/hero.png", while a
    // path with a brace at one end only is kept as it is.
    QString path = data;
    if (path.startsWith(u'{') && path.endsWith(u'}'))
        path = path.mid(1, path.size() - 2);
    main_settings_.set_sheet_path(path);
    sheet_view_->read_now();
}

// With a double click interval of 400 ms, a click 150 ms after a conversion started is ignored and
// one after 600 ms cancels it. Before the first conversion the timer is not valid and no click is
// held back.
void SpriteToolApp::on_main_button()
{
    // The second click of a double click neither cancels nor starts another
    // conversion, even when the first one, quick, has already ended.
    if (job_started_.isValid() && job_started_.elapsed() < QApplication::doubleClickInterval())
        return;
    // cancel() leaves job_ set, so converting() stays true and the button keeps its cancel label
    // until the job's end reaches end_conversion.
    if (converting())
        job_->cancel();
    else
        show_preview();
}

// Takes the inputs from the settings, has the request check them, then hands copies to a
// background job. The job's end callback first returns the window to idle, then lets the request
// finish, which opens the preview through the callback given to it.
void SpriteToolApp::show_preview()
{
    // Needed besides the test in on_main_button, as this method is public: a second job would
    // replace job_, and the first could no longer be cancelled or deleted from here.
    if (converting())
        return;
    MainInputs inputs = main_settings_.inputs();
    // Shared because the request outlives this call: the end callback holds a copy and calls
    // finish on it.
    auto request = std::make_shared<ConversionRequest>(
        std::move(inputs), dialogs_, root, [this](ConvertedSheet sheet) { open_preview_window(std::move(sheet)); });
    std::optional<ConversionParameters> parameters = request->read_parameters();
    // Without usable parameters nothing has been touched yet: no job, no busy cursor, and the
    // button still starts a conversion.
    if (!parameters)
        return;
    // The job works on copies: the inputs stay editable meanwhile.
    job_ = new ConversionJob(
        root,
        [convert = converter_, parameters = *parameters, options = request->options(*parameters)](
            JobMonitor& monitor) { return convert(parameters, options, QImage(), monitor); },
        [this, request, parameters = *parameters](JobOutcome outcome) {
            end_conversion(); // idle before any box or preview
            request->finish(std::move(outcome), parameters);
        });
    // Started only for a conversion that really begins, so a click after refused inputs is not
    // held back by on_main_button.
    job_started_.start();
    btn_preview_->setText(QCoreApplication::translate("SpriteToolApp", "キャンセル (Cancel)"));
    root->setCursor(Qt::BusyCursor);
    progress_->follow(job_);
}

// Undoes what show_preview set up: the job pointer, the progress bar, the cursor and the button's
// text. A new step there needs its counterpart here.
void SpriteToolApp::end_conversion()
{
    // Only the pointer is dropped. This runs inside the job's own end callback, so deleting the
    // job here would destroy the callback while it runs.
    job_ = nullptr;
    progress_->follow(nullptr);
    root->unsetCursor();
    btn_preview_->setText(main_button_text());
}

// The root window must still exist, as destroy_previews looks for the previews among its children.
// After on_main_closing the job and the previews are already gone: job_, a QPointer, is then null,
// and deleting null does nothing.
SpriteToolApp::~SpriteToolApp()
{
    dialogs_.set_styler({});
    delete job_; // its end would refer to this window
    destroy_previews(); // they refer to this host
}

Dialogs& SpriteToolApp::dialogs()
{
    return dialogs_;
}

void SpriteToolApp::load_window_settings()
{
    const std::optional<QString> stored = settings_.geometry("main_geometry");
    // A stored text that cannot be applied is treated like a missing one, so the window still gets
    // the default size.
    if (!stored || !apply_geometry_text(*root, *stored))
        apply_geometry_text(*root, kMainGeometry);
}

// The geometry is recorded first, while the window still stands as the user left it. The job and
// the previews are ended before quit(), so neither is left running or asked to close by itself.
void SpriteToolApp::on_main_closing()
{
    settings_.store_geometry("main_geometry", geometry_text(*root));
    delete job_; // told to stop; its end is not delivered
    destroy_previews();
    QApplication::quit();
}

void SpriteToolApp::apply_theme(QWidget& window)
{
    paint_theme(window, current_palette());
}

const ThemePalette& SpriteToolApp::current_palette() const
{
    // Both names must be keys of THEMES. The lookup is made at each call, so a changed is_dark
    // counts from the next painting on.
    return THEMES.at(is_dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

void SpriteToolApp::toggle_theme()
{
    // Flipped before painting, since apply_theme picks its palette by this flag.
    is_dark = !is_dark;
    apply_theme(*root);
}

void SpriteToolApp::show_about()
{
    auto* about = new AboutWindow(root, dialogs_);
    // Themed before it is shown, so it never appears in the wrong colours first.
    apply_theme(*about);
    about->show();
}

} // namespace sprite
