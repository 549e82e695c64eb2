#pragma once

#include "conversion/transparency_settings.h"

#include <QColor>
#include <QObject>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;

namespace sprite {

class PreviewHost;

// The transparency selection of one preview window; only
// TransparencyControls writes it.
struct TransparencyState {
    TransparencyMode trans_mode = TransparencyMode::none; // the checked radio button
    Rgb trans_color; // the key colour
    bool color_selected = false; // a key colour was picked at least once; never false again
    bool is_eyedropper = false;
};

// The transparency group of a preview window: the four modes, the key
// colour's swatch, the colour chooser and the eyedropper switch. It reports
// what the user chose; the window converts and samples.
class TransparencyControls : public QObject {
    Q_OBJECT

public:
    explicit TransparencyControls(PreviewHost& host, QObject* parent = nullptr);

    // Fills the group in its order: the modes, then the colour box.
    void create_widgets(QGroupBox& trans_frame);

    const TransparencyState& state() const { return state_; }

    // What a conversion uses now: "color" counts as "none" until a key
    // colour has been picked.
    TransparencySettings effective_settings() const;
    static TransparencyMode effective_mode(TransparencyMode trans_mode, bool color_selected);

    // Opens the colour chooser on the key colour; a choice (black included)
    // becomes the key colour and selects "color".
    void pick_color_dialog();
    void toggle_eyedropper();
    // The eyedropper's click on a pixel of `colour`: it becomes the key
    // colour, the eyedropper goes off and "color" is selected. Nothing while
    // the eyedropper is off.
    void pick_colour(Rgb colour);
    // The eyedropper's hover: the swatch shows `colour`, nothing else changes.
    void show_hovered_colour(Rgb colour);

Q_SIGNALS:
    // A radio button was clicked (also the checked one) or a key colour
    // picked: convert again with `settings`, the effective ones.
    void settings_changed(const TransparencySettings& settings);
    // The eyedropper went on or off: the window shows the crosshair while on
    // and hands its strip's clicks and hovers back as colours.
    void pick_requested(bool on);
    // The pointer is over a mode's button (Darkness, Brightness), or left it.
    void mode_hovered(TransparencyMode mode);
    void mode_hover_ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_mode(TransparencyMode mode);
    void take_key_colour(Rgb colour);
    void paint_swatch(QColor colour);
    QColor key_colour() const;

    PreviewHost& host_;
    TransparencyState state_;
    QButtonGroup* modes_ = nullptr;
    QLabel* lbl_color_preview = nullptr;
    QPushButton* btn_eyedropper = nullptr;
    QString themed_sheet_; // the button's look before the eyedropper went on
};

} // namespace sprite
