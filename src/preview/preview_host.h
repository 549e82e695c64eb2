#pragma once

#include "converted_sheet.h"

#include <QString>

class QWidget;

namespace sprite {

class Dialogs;

// What a preview window needs of the application that opens it, so that
// preview/ never depends on the main window.
class PreviewHost {
public:
    virtual ~PreviewHost() = default;

    virtual Dialogs& dialogs() = 0;

    // The geometry text a new preview window opens with.
    virtual QString preview_geometry() = 0;

    // The recording half of a preview window's close action.
    virtual void record_preview_geometry(QWidget& window) = 0;

    // The folder Save as… last wrote to, shared by every preview; empty
    // before the first.
    virtual QString save_as_folder() = 0;
    virtual void remember_save_as_folder(const QString& folder) = 0;

    // Colours `window` and everything in it in the current theme.
    virtual void apply_theme(QWidget& window) = 0;

    // The main window's trim flag as it reads now.
    virtual bool trim_padding() = 0;
    // What converts a sheet: the core, or a test's stand-in.
    virtual const SheetConverter& converter() = 0;
};

} // namespace sprite
