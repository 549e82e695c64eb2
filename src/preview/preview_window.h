#pragma once

#include "conversion/frame_boxes.h"
#include "converted_sheet.h"
#include "export/sheet_job.h"
#include "key_coverage.h"
#include "platform/dialogs.h"
#include "preview_state.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace sprite {

class AnimationPlayer;
class ExportPlan;
class FadingNotice;
class JobProgressBar;
class MonitoredJob;
class TransparencyControls;
class PreviewHost;
class StripDisplay;
class StripDocument;

// A window of its own per conversion, owned by the main window: the strip
// over a checkerboard with its size, the transparency controls, the
// animation player and Save. Several live side by side, sharing nothing.
// The window is a view of its StripDocument, which owns the conversion and
// all it depends on; the window lays out the parts, hands the document's
// result to the display and the player, and shows failures and progress.
class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    // Builds the window in its fixed order; the caller shows it.
    PreviewWindow(QWidget* owner, PreviewHost& host, ConvertedSheet sheet);
    ~PreviewWindow() override;

    // Redraws the info line and the strip display from current_img.
    void refresh_strip_display();
    bool converting() const;
    // Whether a Save or Save as… is running in the background.
    bool saving() const { return save_job_; }
    // The eyedropper on a strip pixel: the colour is taken from the sheet,
    // before any transparency, trim or resize changed it, as that is what
    // the key is compared with.
    void on_strip_click(QPoint strip_pixel);
    void on_strip_motion(QPoint strip_pixel);
    // The Save button: asks where, writes current_img, closes the window and
    // offers to open the folder. A failed write is shown and keeps the window.
    void save();
    // Save as…: the strip with its frame data (JSON), or the animation as an
    // animated PNG or a GIF, from the window's current frames, FPS and Loop.
    // The window stays open; a failed write is shown and logged.
    void save_as();
    // The close action: records the geometry, then closes and destroys the
    // window. Runs once; closing the owner destroys the window without it.
    void on_preview_closing();

    // The document this window shows: its conversion, transparency, timing and result.
    StripDocument& document() { return *document_; }
    const PreviewState& state() const;
    const ConversionParameters& parameters() const;
    AnimationPlayer& player() { return *player_; }
    TransparencyControls& transparency() { return *transparency_; }
    const StripDisplay& strip_display() const { return *lbl_img; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void create_widgets();
    // A new result from the document: the frames to the player, then the display.
    void show_result();
    void show_update_failure(const std::exception_ptr& failure);
    // Measures the frames' own boxes in the background, then shows how far
    // they move and outlines them while "Show boxes" is ticked.
    void measure_boxes();
    // Hands the player the frames of the row chosen, or all; a new choice
    // plays from its first frame.
    void play_chosen_rows(bool from_first);
    // The rows of the sheet's grid that hold frames.
    int sheet_rows() const;
    // Then counts what each key would remove, for the eyedropper.
    void measure_coverage();
    void update_strip_marks();
    void report_save_failure(const QString& path, const QString& reason);
    // Runs `job` in the background, Save turned into its Cancel; `saved`
    // follows a save that wrote its files, a failure is reported for `path`.
    void start_saving(SheetJob job, const QString& path, std::function<void(const SheetJobReport&)> saved);
    // Save and Save as… as a save runs or when it has ended.
    void show_saving(bool saving);
    // "Saved walk_anim.png, 1.2 MB": what a Save as… wrote, file by file.
    static QString saved_notice(const std::vector<ExportPlan>& plans);
    // The info line, with what a transparency choice would remove when given.
    void show_info(std::optional<qint64> would_clear = std::nullopt, bool measuring = false);
    // The hovered key colour's tint on both displays and its count; none clears them.
    void show_key_coverage(std::optional<Rgb> key);

    PreviewHost& host_;
    SaveLayout save_layout_{.most_padding = StripLayoutOptions::kMostPadding}; // as Save as… last laid a strip out
    StripDocument* document_ = nullptr;
    std::unique_ptr<AnimationPlayer> player_;
    TransparencyControls* transparency_ = nullptr;
    QLabel* lbl_info = nullptr;
    StripDisplay* lbl_img = nullptr;
    QPushButton* btn_save = nullptr;
    QPushButton* btn_save_as = nullptr;
    QPointer<MonitoredJob> save_job_;
    JobProgressBar* progress_ = nullptr;
    FadingNotice* notice_ = nullptr;
    QLabel* lbl_jitter = nullptr;
    QPointer<MonitoredJob> measure_job_;
    std::optional<FrameBoxes> boxes_;
    std::optional<KeyCoverage> coverage_;
    std::optional<Rgb> hovered_key_; // the colour under the eyedropper, if any
    bool closed_ = false;
};

} // namespace sprite
