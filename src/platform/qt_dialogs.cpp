#include "qt_dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

namespace sprite {

namespace {

// A sandbox hands files out only through its portal's native dialogs.
bool native_dialogs_required()
{
    return qEnvironmentVariableIsSet("FLATPAK_ID") || qEnvironmentVariableIsSet("SNAP")
        || QFileInfo::exists(QStringLiteral("/.flatpak-info"));
}

QFileDialog::Options file_dialog_options()
{
    return native_dialogs_required() ? QFileDialog::Options() : QFileDialog::DontUseNativeDialog;
}

} // namespace

int QtDialogs::run(QDialog& dialog) const
{
    if (styler_)
        styler_(dialog);
    return dialog.exec();
}

QString QtDialogs::open_image_file(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setOptions(file_dialog_options());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp);;All Files (*)"));
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::save_file(QWidget* parent, const QString& folder, const QString& file_name,
    const QString& default_suffix, const QString& name_filter)
{
    const std::optional<std::pair<QString, int>> chosen
        = save_dialog(parent, folder, file_name, default_suffix, QStringList{name_filter});
    return chosen ? chosen->first : QString();
}

std::optional<std::pair<QString, int>> QtDialogs::save_file_as(
    QWidget* parent, const QString& folder, const QString& file_name, const QStringList& filters)
{
    return save_dialog(parent, folder, file_name, QStringLiteral("png"), filters);
}

std::optional<std::pair<QString, int>> QtDialogs::save_dialog(QWidget* parent, const QString& folder,
    const QString& file_name, const QString& default_suffix, const QStringList& filters) const
{
    // The static helper has no default suffix, so the dialog is set up by hand.
    QFileDialog dialog(parent);
    dialog.setOptions(file_dialog_options());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(default_suffix);
    // A name typed without an extension takes the one of the kind chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, default_suffix](const QString& filter) {
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        const QRegularExpressionMatch m = pattern.match(filter);
        dialog.setDefaultSuffix(m.hasMatch() ? m.captured(1) : default_suffix);
    });
    dialog.selectFile(file_name);
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::pair(
        dialog.selectedFiles().constFirst(), std::max(0, int(filters.indexOf(dialog.selectedNameFilter()))));
}

std::optional<QColor> QtDialogs::choose_color(QWidget* parent, QColor initial)
{
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (run(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

void QtDialogs::show_warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    run(box);
}

void QtDialogs::show_error(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    run(box);
}

bool QtDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    return run(box) == QMessageBox::Yes;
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
