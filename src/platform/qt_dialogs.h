#pragma once

#include "dialogs.h"

class QDialog;

namespace sprite {

// Qt's own dialogs, dressed in the application's theme, and the desktop's
// services. Where the platform demands its native file dialogs (a sandbox
// and its portal), those are used instead.
class QtDialogs : public Dialogs {
public:
    void set_styler(std::function<void(QWidget&)> styler) override { styler_ = std::move(styler); }
    QString open_image_file(QWidget* parent, const QString& folder, const QStringList& extensions) override;
    QString save_file(QWidget* parent, const QString& folder, const QString& file_name, const QString& default_suffix,
        const QString& name_filter) override;
    std::optional<std::pair<QString, int>> save_file_as(QWidget* parent, const QString& folder,
        const std::vector<SaveChoice>& choices, SaveLayout* layout = nullptr) override;
    std::optional<QColor> choose_color(QWidget* parent, QColor initial) override;
    void show_warning(QWidget* parent, const QString& title, const QString& text) override;
    void show_error(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    bool open_folder(const QString& folder) override;
    bool open_url(const QUrl& address) override;

private:
    // Runs `dialog` modally, dressed first; the dialog's result.
    int run(QDialog& dialog) const;
    std::optional<std::pair<QString, int>> save_dialog(QWidget* parent, const QString& folder,
        const QString& default_suffix, const std::vector<SaveChoice>& choices, SaveLayout* layout = nullptr) const;

    std::function<void(QWidget&)> styler_;
};

} // namespace sprite
