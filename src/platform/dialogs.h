#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QUrl;
class QWidget;

namespace sprite {

// The modal dialogs and desktop services the application asks for, behind
// one seam so that tests can answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The open-file dialog with the "Images" filter first, then "All Files".
    // Empty when cancelled.
    virtual QString open_image_file(QWidget* parent) = 0;

    // The save-file dialog. `folder` empty leaves the dialog's own default;
    // `default_suffix` (without a dot) is added to a name typed without one;
    // `name_filter` is one row such as "PNG (*.png)". Empty when cancelled.
    virtual QString save_file(QWidget* parent, const QString& folder, const QString& file_name,
        const QString& default_suffix, const QString& name_filter)
        = 0;

    // The save-file dialog offering several kinds of file (`filters`, rows
    // such as "Animated PNG (*.png)"): the path and the kind chosen (its
    // index); nothing when cancelled.
    virtual std::optional<std::pair<QString, int>> save_file_as(
        QWidget* parent, const QString& folder, const QString& file_name, const QStringList& filters)
        = 0;
    // The colour chooser, opened on `initial`; nothing when cancelled.
    virtual std::optional<QColor> choose_color(QWidget* parent, QColor initial) = 0;

    virtual void show_warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void show_error(QWidget* parent, const QString& title, const QString& text) = 0;

    // A yes/no question; true for yes.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;

    // Shows `folder` in the system's file manager; false when no file
    // manager took it.
    virtual bool open_folder(const QString& folder) = 0;

    // Opens a web address in the default browser; false when none took it.
    virtual bool open_url(const QUrl& address) = 0;
    // Dresses every dialog before it shows (the application's theme).
    virtual void set_styler(std::function<void(QWidget&)> styler) { Q_UNUSED(styler); }
};

} // namespace sprite
