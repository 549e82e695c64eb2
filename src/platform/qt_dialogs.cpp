#include "qt_dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace sprite {

QString QtDialogs::open_image_file(QWidget* parent)
{
    return QFileDialog::getOpenFileName(
        parent, {}, {}, QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp);;All Files (*)"));
}

QString QtDialogs::save_file(QWidget* parent, const QString& folder, const QString& file_name,
    const QString& default_suffix, const QString& name_filter)
{
    // The static helper has no default suffix, so the dialog is set up by hand.
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setNameFilter(name_filter);
    dialog.setDefaultSuffix(default_suffix);
    dialog.selectFile(file_name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QColor> QtDialogs::choose_color(QWidget* parent, QColor initial)
{
    const QColor chosen = QColorDialog::getColor(initial, parent);
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

void QtDialogs::show_warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text);
}

void QtDialogs::show_error(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::critical(parent, title, text);
}

bool QtDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtDialogs::open_folder(const QString& folder)
{
    // A file URL, never a command line: the path cannot change what runs.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(folder).absolutePath()));
}

bool QtDialogs::open_url(const QUrl& address)
{
    return QDesktopServices::openUrl(address);
}

} // namespace sprite
