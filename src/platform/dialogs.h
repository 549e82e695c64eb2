#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QUrl;
class QWidget;

namespace sprite {

// One kind of file a save dialog offers: its filter row, such as "Animated
// PNG (*.png)", and the name suggested while it is the kind chosen.
struct SaveChoice {
    QString filter;
    QString file_name;
};

// How Save as… lays a strip file out, offered beside the kinds: the widest a
// row may be (0: one row), the transparent pixels between frames, and how far
// each frame's edge is repeated outward, and the most padding and
// extrusion the strip's layout takes (the caller's to say).
struct SaveLayout {
    int max_width = 0;
    int padding = 0;
    int extrude = 0;
    int most_padding = 0;
};

// The name a save dialog shows when the kind chosen moves from `from` to
// `to`, the name shown being `shown`: a suggested name, or none, becomes the
// new kind's suggestion; a name of the user's own keeps its stem and takes
// the new kind's extension.
QString name_for_choice(const QString& shown, const std::vector<SaveChoice>& choices, size_t from, size_t to);

// The modal dialogs and desktop services the application asks for, behind
// one seam so that tests can answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The open-file dialog with the "Images" filter (the `extensions` first,
    // then every other format the sheet reader takes), then "All Files",
    // opened in `folder` (empty: the dialog's own default). Empty when
    // cancelled.
    virtual QString open_image_file(QWidget* parent, const QString& folder, const QStringList& extensions) = 0;

    // The save-file dialog. `folder` empty leaves the dialog's own default;
    // `default_suffix` (without a dot) is added to a name typed without one;
    // `name_filter` is one row such as "PNG (*.png)". Empty when cancelled.
    virtual QString save_file(QWidget* parent, const QString& folder, const QString& file_name,
        const QString& default_suffix, const QString& name_filter)
        = 0;

    // The save-file dialog offering several kinds of file, the first chosen,
    // the name following the kind (name_for_choice): the path and the kind
    // chosen (its index); nothing when cancelled. With `layout`, the dialog
    // also offers the strip's layout, starting from and answering in it.
    virtual std::optional<std::pair<QString, int>> save_file_as(
        QWidget* parent, const QString& folder, const std::vector<SaveChoice>& choices, SaveLayout* layout = nullptr)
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
