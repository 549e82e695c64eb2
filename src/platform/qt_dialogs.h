#pragma once

#include "dialogs.h"

namespace sprite {

// The platform's own dialogs, through Qt.
class QtDialogs : public Dialogs {
public:
    QString open_image_file(QWidget* parent) override;
    void show_warning(QWidget* parent, const QString& title, const QString& text) override;
    void show_error(QWidget* parent, const QString& title, const QString& text) override;
};

} // namespace sprite
