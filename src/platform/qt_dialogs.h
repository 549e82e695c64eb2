#pragma once

#include "dialogs.h"

namespace sprite {

// The platform's own dialogs and desktop services, through Qt.
class QtDialogs : public Dialogs {
public:
    QString open_image_file(QWidget* parent) override;
    QString save_file(QWidget* parent, const QString& folder, const QString& file_name, const QString& default_suffix,
        const QString& name_filter) override;
    std::optional<QColor> choose_color(QWidget* parent, QColor initial) override;
    void show_warning(QWidget* parent, const QString& title, const QString& text) override;
    void show_error(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    bool open_folder(const QString& folder) override;
    bool open_url(const QUrl& address) override;
};

} // namespace sprite
