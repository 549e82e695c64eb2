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
class StripDocument;

// The transparency selection of one preview window as its controls show
// it: the document's choice, and whether the eyedropper is on.
struct TransparencyState {
    TransparencyMode trans_mode = TransparencyMode::none; // the checked radio button
    Rgb trans_color; // the key colour
    bool color_selected = false; // a key colour was picked at least once; never false again
    bool is_eyedropper = false;
};

// The transparency group of a preview window: the four modes, the key
// colour's swatch, the colour chooser and the eyedropper switch. A view of
// the document: a mode or a colour chosen goes to the document, which
// converts; the group shows the document's choice.
class TransparencyControls : public QObject {
    Q_OBJECT

public:
    TransparencyControls(PreviewHost& host, StripDocument& document, QObject* parent = nullptr);

    // Fills the group in its order: the modes, then the colour box.
    void create_widgets(QGroupBox& trans_frame);

    TransparencyState state() const;
    static TransparencyMode effective_mode(TransparencyMode trans_mode, bool color_selected);

    // Opens the colour chooser on the key colour; a choice (black included)
    // becomes the key colour and selects "color".
    void pick_color_dialog();
    void toggle_eyedropper();
    // The eyedropper's hover: the swatch shows `colour`, nothing else changes.
    void show_hovered_colour(Rgb colour);

Q_SIGNALS:
    // The eyedropper went on or off: the window shows the crosshair while on
    // and hands its strip's clicks and hovers back as colours.
    void pick_requested(bool on);
    // The pointer is over a mode's button (Darkness, Brightness), or left it.
    void mode_hovered(TransparencyMode mode);
    void mode_hover_ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Checks the document's mode's button without running its action.
    void show_choice();
    void paint_swatch(QColor colour);
    QColor key_colour() const;

    PreviewHost& host_;
    StripDocument& document_;
    bool is_eyedropper = false;
    QButtonGroup* modes_ = nullptr;
    QLabel* lbl_color_preview = nullptr;
    QPushButton* btn_eyedropper = nullptr;
    QString themed_sheet_; // the button's look before the eyedropper went on
};

} // namespace sprite
