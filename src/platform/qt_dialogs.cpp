/*
 * Builds each dialog on the stack, runs it modally through run, which applies the styler first,
 * and turns the outcome into a plain value, empty or false when the user declines. Both ways of
 * saving meet in save_dialog, where a filterSelected handler keeps the name and the default suffix
 * in step with the kind chosen. File dialogs are Qt's own unless a sandbox is detected. Folders
 * and web addresses go to the desktop as URLs, with no dialog of their own.
 */
#include "qt_dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpinBox>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace sprite {

namespace {

// A sandbox hands files out only through its portal's native dialogs.
bool native_dialogs_required()
{
    // One marker is enough, and a variable counts even when it is set to an empty string.
    return qEnvironmentVariableIsSet("FLATPAK_ID") || qEnvironmentVariableIsSet("SNAP")
        || QFileInfo::exists(QStringLiteral("/.flatpak-info"));
}

QFileDialog::Options file_dialog_options()
{
    return native_dialogs_required() ? QFileDialog::Options() : QFileDialog::DontUseNativeDialog;
}

// "*.png *.jpg …": the Images filter's patterns, the `first` extensions,
// then every other format the reader takes.
QString readable_patterns(const QStringList& first)
{
    // Entries of first are compared as given with lower-case names, so they need to be lower case
    // and without a dot. With png and webp first and a reader of bmp, jpg and png, the result is
    // "*.png *.webp *.bmp *.jpg".
    QStringList formats = first;
    QStringList others;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        if (const QString name = QString::fromLatin1(format).toLower();
            !formats.contains(name) && !others.contains(name))
            others << name;
    others.sort();
    formats << others;
    QStringList patterns;
    for (const QString& format : formats)
        patterns << QStringLiteral("*.") + format;
    return patterns.join(u' ');
}

// The extension a filter row names ("png" of "Animated PNG (*.png)"), or empty.
QString filter_extension(const QString& filter)
{
    // Only the first pattern of a row counts: "JPEG (*.jpg *.jpeg)" gives "jpg", while "All Files
    // (*)" has no dot after its star and gives an empty string.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A row of the file dialog's own grid offering the strip's layout, filled
// from `layout`; reads it back into `layout` when the dialog is accepted.
// Native dialogs take no widgets: there the layout stays as it was.
void offer_layout(QFileDialog& dialog, SaveLayout& layout)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    const auto spin = [&dialog](const char* name, int value, int most) {
        auto* box = new QSpinBox(&dialog);
        box->setObjectName(QLatin1String(name));
        // The range goes before the value: a new QSpinBox spans 0 to 99 and setValue clamps, so a
        // width of 4096 would end up as 99.
        box->setRange(0, most);
        box->setValue(value);
        box->setSuffix(QStringLiteral(" px"));
        return box;
    };
    QSpinBox* max_width = spin("spn_max_width", layout.max_width, 1 << 20);
    // Shown in place of the minimum, 0, which is the layout's value for a single row.
    max_width->setSpecialValueText(QStringLiteral("one row"));
    max_width->setToolTip(QStringLiteral("Frames wrap into rows no wider than this; engines load at most 16384 px"));
    QSpinBox* padding = spin("spn_padding", layout.padding, layout.most_padding);
    padding->setToolTip(QStringLiteral("Transparent pixels between neighbouring frames"));
    QSpinBox* extrude = spin("spn_extrude", layout.extrude, layout.most_padding);
    extrude->setToolTip(QStringLiteral("Each frame's edge pixels repeated outward, against filtering seams"));
    auto* row = new QWidget(&dialog);
    auto* boxes = new QHBoxLayout(row);
    boxes->setContentsMargins(0, 0, 0, 0);
    // The first entry names std::pair because the list's element type is deduced from it; the bare
    // braces after it could not supply one.
    for (const auto& [text, box] : {std::pair{"Max width", max_width}, {"Padding", padding}, {"Extrude", extrude}}) {
        auto* label = new QLabel(QLatin1String(text), row);
        label->setBuddy(box);
        boxes->addWidget(label);
        boxes->addWidget(box);
        boxes->addSpacing(8);
    }
    boxes->addStretch();
    // Read once, before anything is added: the label makes the grid one row longer, so asking
    // again would put the boxes below it.
    const int at = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Strip layout:"), &dialog), at, 0);
    grid->addWidget(row, at, 1, 1, grid->columnCount() - 1);
    // Runs while the dialog is executing, so layout must outlive the dialog. Cancelling does not
    // emit accepted and leaves the caller's values alone.
    QObject::connect(&dialog, &QDialog::accepted, &dialog, [&layout, max_width, padding, extrude] {
        layout = {max_width->value(), padding->value(), extrude->value()};
    });
}

} // namespace

QString name_for_choice(const QString& shown, const std::vector<SaveChoice>& choices, size_t from, size_t to)
{
    if (to >= choices.size())
        return shown;
    // The suggestion of any kind counts, not just that of `from`, so an untouched name still
    // follows after several changes of kind.
    const bool suggested = shown.isEmpty()
        || std::any_of(choices.begin(), choices.end(), [&](const SaveChoice& c) { return c.file_name == shown; });
    if (suggested)
        return choices[to].file_name;
    const QString old_extension = from < choices.size() ? filter_extension(choices[from].filter) : QString();
    const QString new_extension = filter_extension(choices[to].filter);
    const QFileInfo name(shown);
    // A name whose suffix is not the old kind's is left alone: "hero.v2" stays as it is when png
    // gives way to gif, and so does a bare "hero", which gets its extension from the dialog's
    // default suffix.
    if (new_extension.isEmpty() || old_extension.isEmpty()
        || name.suffix().compare(old_extension, Qt::CaseInsensitive) != 0)
        return shown;
    // Only the extension is cut and the dot stays: "hero.PNG" loses 3 of its 8 characters, and
    // "hero." plus "gif" makes "hero.gif".
    return shown.left(shown.size() - old_extension.size()) + new_extension;
}

// The result depends on the dialog: Accepted or Rejected for file and colour dialogs, the button
// pressed for a QMessageBox.
int QtDialogs::run(QDialog& dialog) const
{
    if (styler_)
        styler_(dialog);
    return dialog.exec();
}

QString QtDialogs::open_image_file(QWidget* parent, const QString& folder, const QStringList& extensions)
{
    QFileDialog dialog(parent);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setOptions(file_dialog_options());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Images (%1);;All Files (*)").arg(readable_patterns(extensions)));
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::save_file(QWidget* parent, const QString& folder, const QString& file_name,
    const QString& default_suffix, const QString& name_filter)
{
    // With a single kind on offer its index says nothing, so only the path is passed on.
    const std::optional<std::pair<QString, int>> chosen
        = save_dialog(parent, folder, default_suffix, {{name_filter, file_name}});
    return chosen ? chosen->first : QString();
}

std::optional<std::pair<QString, int>> QtDialogs::save_file_as(
    QWidget* parent, const QString& folder, const std::vector<SaveChoice>& choices, SaveLayout* layout)
{
    // "png" serves until another kind is selected, and after that for a row that names no
    // extension.
    return save_dialog(parent, folder, QStringLiteral("png"), choices, layout);
}

std::optional<std::pair<QString, int>> QtDialogs::save_dialog(QWidget* parent, const QString& folder,
    const QString& default_suffix, const std::vector<SaveChoice>& choices, SaveLayout* layout) const
{
    QStringList filters;
    for (const SaveChoice& choice : choices)
        filters << choice.filter;
    // The static helper has no default suffix, so the dialog is set up by hand.
    QFileDialog dialog(parent);
    // Set before offer_layout looks for the grid, which a native dialog does not provide.
    dialog.setOptions(file_dialog_options());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(default_suffix);
    // A name typed without an extension takes the one of the kind chosen,
    // and the name shown follows the kind.
    auto chosen = std::make_shared<size_t>(0);
    // The signal carries only the new filter, so chosen keeps the previous index from one call to
    // the next; name_for_choice needs it to know which extension to replace. The lists are
    // captured by value, and chosen is shared.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, default_suffix, filters, choices, chosen](const QString& filter) {
            const QString extension = filter_extension(filter);
            dialog.setDefaultSuffix(extension.isEmpty() ? default_suffix : extension);
            // Filters and choices have the same order, so the row's position is the index of its
            // kind. An unknown row gives -1 and falls back to 0; rows with the same text would all
            // resolve to the first of them.
            const auto to = static_cast<size_t>(std::max<qsizetype>(0, filters.indexOf(filter)));
            const QStringList shown = dialog.selectedFiles();
            // Nothing typed shows as the folder itself.
            const QFileInfo typed(shown.isEmpty() ? QString() : shown.constFirst());
            // An empty name makes name_for_choice put in the new kind's suggestion.
            const QString name = typed.filePath().isEmpty() || typed.isDir() ? QString() : typed.fileName();
            // A bare file name changes the name only and keeps the folder the user has moved to.
            dialog.selectFile(name_for_choice(name, choices, *chosen, to));
            *chosen = to;
        });
    if (!choices.empty())
        dialog.selectFile(choices.front().file_name);
    if (layout)
        offer_layout(dialog, *layout);
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The kind is read from the filter still selected at the end, by the same lookup as in the
    // handler.
    return std::pair(
        dialog.selectedFiles().constFirst(), std::max(0, int(filters.indexOf(dialog.selectedNameFilter()))));
}

std::optional<QColor> QtDialogs::choose_color(QWidget* parent, QColor initial)
{
    QColorDialog dialog(initial, parent);
    // Unlike the file dialogs, this one is Qt's own in a sandbox too.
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
    // Escape or closing the window counts as No, the box's only rejecting button, so just a press
    // of Yes gives true.
    return run(box) == QMessageBox::Yes;
}

// A relative folder is resolved against the working directory first, and an empty one stands for
// that directory itself.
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
