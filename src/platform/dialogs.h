#pragma once

#include <QString>

class QWidget;

namespace sprite {

// The modal dialogs the application asks for, behind one seam so that
// tests can answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The open-file dialog with the "Images" filter first, then "All Files".
    // Empty when cancelled.
    virtual QString open_image_file(QWidget* parent) = 0;
    virtual void show_warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void show_error(QWidget* parent, const QString& title, const QString& text) = 0;
};

} // namespace sprite
