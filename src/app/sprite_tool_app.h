#pragma once

#include "layout_entries.h"
#include "main_settings.h"

#include "preview/preview_host.h"
#include "window_settings.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sprite {

template <typename Result> class BackgroundJob;
struct ProcessResult;
using ConversionJob = BackgroundJob<ProcessResult>;

class Dialogs;
class JobProgressBar;
class RootWindow;
class SheetView;

struct ConvertedSheet;
struct ThemePalette;

// The application controller: builds the main window on the root window and
// handles its actions. The inputs live in its settings (MainSettings), whose
// views the widgets are. It hosts the preview windows it opens.
class SpriteToolApp : public PreviewHost {
public:
    SpriteToolApp(RootWindow* root, Dialogs& dialogs, bool dnd_available);
    ~SpriteToolApp() override;
    SpriteToolApp(const SpriteToolApp&) = delete;
    SpriteToolApp& operator=(const SpriteToolApp&) = delete;

    void create_widgets();
    void toggle_resize();
    void select_file();
    // `data` is the drop's data text; one pair of enclosing braces is removed.
    void drop_file(const QString& data);
    // The main button: starts a conversion, or cancels the one running.
    void on_main_button();
    // Checks the inputs and converts in the background; the preview opens
    // when it is done. Nothing starts while a conversion runs.
    void show_preview();
    bool converting() const { return !job_.isNull(); }
    // A stand-in for the core's conversion (tests).
    void set_converter(SheetConverter convert) { converter_ = std::move(convert); }
    // A sheet named when the program was started (as "Open with" does).
    void set_sheet_path(const QString& path);
    // Applies the stored main window geometry, or the default.
    void load_window_settings();
    // The main window's close action: records its geometry, then ends every
    // other window without its own close action, and the program.
    void on_main_closing();
    void toggle_theme();
    void show_about();
    // Opens a preview window of its own for a conversion's result.
    void open_preview_window(ConvertedSheet sheet);

    Dialogs& dialogs() override;
    QString preview_geometry() override;
    void record_preview_geometry(QWidget& window) override;
    void apply_theme(QWidget& window) override;
    bool trim_padding() override;
    const SheetConverter& converter() override;
    MainSettings& main_settings() { return main_settings_; }
    QString save_as_folder() override { return save_as_folder_; }
    void remember_save_as_folder(const QString& folder) override { save_as_folder_ = folder; }

    RootWindow* root;
    const QString config_file = QStringLiteral("app_settings.json");
    bool is_dark = false;

private:
    // The sheet view and its caption below the main button, in `main`.
    void create_sheet_view(QBoxLayout& main);
    // Ends every open preview window without its close action.
    void destroy_previews();
    // Back to idle after a conversion ended, whichever way.
    void end_conversion();
    // Moves a new preview that would open exactly over another one.
    void cascade(QWidget& window);
    const ThemePalette& current_palette() const;

    Dialogs& dialogs_;
    const bool dnd_available_;
    const WindowSettings settings_{config_file};
    MainSettings main_settings_;
    QPointer<QLineEdit> entry_path_;
    QPointer<QLineEdit> entry_rows_;
    QPointer<QLineEdit> entry_cols_;
    LayoutEntries layout_entries_;
    QPointer<QCheckBox> chk_trim_;
    QPointer<QCheckBox> chk_resize_;
    QPointer<QLineEdit> entry_w_;
    QPointer<QLineEdit> entry_h_;
    QPointer<QComboBox> cmb_resize_filter_;
    QPointer<QPushButton> btn_preview_;
    QPointer<QLabel> lbl_dnd_;
    QPointer<JobProgressBar> progress_;
    QPointer<SheetView> sheet_view_;
    QPointer<QLabel> lbl_sheet_caption_;
    QPointer<ConversionJob> job_;
    QElapsedTimer job_started_;
    SheetConverter converter_ = convert_sheet;
    // Where Browse and Save as… last found or wrote a file, for the next time.
    QString browse_folder_;
    QString save_as_folder_;
};

} // namespace sprite
