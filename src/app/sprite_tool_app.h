#pragma once

#include "conversion/sprite_logic.h"

#include <QPointer>
#include <QSize>
#include <QString>

#include <optional>

class QCheckBox;
class QLineEdit;

namespace sprite {

class Dialogs;
class RootWindow;

// The application controller: builds the main window on the root window and
// handles its actions. Inputs live in their widgets and are read when an
// action needs them.
class SpriteToolApp {
public:
    SpriteToolApp(RootWindow* root, Dialogs& dialogs, bool dnd_available);

    void create_widgets();
    void toggle_resize();
    void select_file();
    // `data` is the drop's data text; one pair of enclosing braces is removed.
    void drop_file(const QString& data);
    void show_preview();
    void open_preview_window(const QImage& initial_img, int count, const QString& original_path,
        const FrameList& initial_frames, int rows, int cols, std::optional<QSize> resize_target);

    RootWindow* root;

private:
    Dialogs& dialogs_;
    const bool dnd_available_;
    QPointer<QLineEdit> entry_path_;
    QPointer<QLineEdit> entry_rows_;
    QPointer<QLineEdit> entry_cols_;
    QPointer<QCheckBox> chk_trim_;
    QPointer<QCheckBox> chk_resize_;
    QPointer<QLineEdit> entry_w_;
    QPointer<QLineEdit> entry_h_;
};

} // namespace sprite
