#pragma once

#include "conversion/frame_boxes.h"
#include "converted_sheet.h"
#include "key_coverage.h"
#include "preview_state.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <optional>

#include <memory>

class QLabel;
class QPushButton;

namespace sprite {

template <typename Result> class BackgroundJob;
struct ProcessResult;
using ConversionJob = BackgroundJob<ProcessResult>;

class AnimationPlayer;
class JobProgressBar;
class MonitoredJob;
class TransparencyControls;
class PreviewHost;
class StripDisplay;

// A window of its own per conversion, owned by the main window: the strip
// over a checkerboard with its size, the transparency controls, the
// animation player and Save. Several live side by side, sharing nothing.
// The window owns the conversion: its parts report what the user did, and it
// converts again and hands the new strip to the display and the frames to
// the player.
class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    // Builds the window in its fixed order; the caller shows it.
    PreviewWindow(QWidget* owner, PreviewHost& host, ConvertedSheet sheet);
    ~PreviewWindow() override;

    // Redraws the info line and the strip display from current_img.
    void refresh_strip_display();
    // Converts again, in the background, with `settings`, the captured
    // parameters and the main window's trim flag as it reads now: from the
    // sheet decoded before while its file is unchanged on disk, else from
    // the file. A newer call replaces a running one. A failure is shown and
    // keeps the last good result.
    void update_preview_image(const TransparencySettings& settings);
    bool converting() const { return !job_.isNull(); }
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

    const PreviewState& state() const { return state_; }
    const ConversionParameters& parameters() const { return parameters_; }
    AnimationPlayer& player() { return *player_; }
    TransparencyControls& transparency() { return *transparency_; }
    const StripDisplay& strip_display() const { return *lbl_img; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void create_widgets();
    // Stops the running conversion without waiting for it.
    void let_job_go();
    // Puts the decoded sheet under the program's budget, or back under it.
    void keep_sheet();
    // The eyedropper samples the sheet: one the budget let go is read again,
    // in the background.
    void bring_back_sheet();
    void show_result(ProcessResult result);
    void show_update_failure(const std::exception_ptr& failure);
    // Measures the frames' own boxes in the background, then shows how far
    // they move and outlines them while "Show boxes" is ticked.
    void measure_boxes();
    void update_strip_marks();
    void report_save_failure(const QString& path, const QString& reason);
    // The info line, with what a transparency choice would remove when given.
    void show_info(std::optional<qint64> would_clear = std::nullopt);
    // The hovered key colour's tint on both displays and its count; none clears them.
    void show_key_coverage(std::optional<Rgb> key);

    PreviewHost& host_;
    const ConversionParameters parameters_;
    PreviewState state_;
    std::unique_ptr<AnimationPlayer> player_;
    TransparencyControls* transparency_ = nullptr;
    QLabel* lbl_info = nullptr;
    StripDisplay* lbl_img = nullptr;
    QPushButton* btn_save = nullptr;
    JobProgressBar* progress_ = nullptr;
    QPointer<ConversionJob> job_;
    QLabel* lbl_jitter = nullptr;
    QPointer<MonitoredJob> measure_job_;
    std::optional<FrameBoxes> boxes_;
    std::optional<KeyCoverage> coverage_;
    bool closed_ = false;
};

} // namespace sprite
