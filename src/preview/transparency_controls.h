#pragma once

#include "converted_sheet.h"
#include "preview_state.h"

#include <QColor>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace sprite {

class PreviewHost;
class StripDisplay;

// The transparency group of a preview window: the four modes, the key
// colour's swatch, the colour chooser and the eyedropper. Every change of
// mode or key colour converts the sheet again from disk with the window's
// captured parameters and replaces the window's strip and frames.
class TransparencyControls {
public:
    // `refresh` redraws the strip display after a replacement.
    TransparencyControls(QWidget& window, PreviewState& state, PreviewHost& host,
        const ConversionParameters& parameters, const StripDisplay& display, std::function<void()> refresh);

    // Fills the group in its order: the modes, then the colour box.
    void create_widgets(QGroupBox& trans_frame);

    // "color" counts as "none" until a key colour has been picked.
    static QString effective_mode(const QString& trans_mode, bool color_selected);

    // Converts again with the effective mode and the main window's trim flag
    // as it reads now. A failure is shown and keeps the last good result.
    void update_preview_image();
    // Opens the colour chooser on the key colour; a choice (black included)
    // becomes the key colour and selects "color".
    void pick_color_dialog();
    void toggle_eyedropper();
    // Positions in pixels from the strip display's top-left corner.
    void on_strip_click(QPoint position);
    void on_strip_motion(QPoint position);

private:
    // The strip pixel under a display position, if it lies on the strip.
    std::optional<QPoint> strip_pixel(QPoint position) const;
    void set_mode(const QString& mode);
    void paint_swatch(QColor colour);
    QColor key_colour() const;

    QWidget& window_;
    PreviewState& state_;
    PreviewHost& host_;
    const ConversionParameters& parameters_;
    const StripDisplay& display_;
    std::function<void()> refresh_;
    QButtonGroup* modes_ = nullptr;
    QLabel* lbl_color_preview = nullptr;
    QPushButton* btn_eyedropper = nullptr;
    QString themed_sheet_; // the button's look before the eyedropper went on
};

} // namespace sprite
