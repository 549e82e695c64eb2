// The preview window's saving: Save (the strip, then the window closes) and Save as… (strip + JSON, or APNG).

#include "preview_window.h"

#include "animation_player.h"
#include "codecs/image_file_writer.h"
#include "export/export_plan.h"
#include "export/strip_naming.h"
#include "fading_notice.h"
#include "platform/dialogs.h"
#include "platform/error_log.h"
#include "platform/wait_cursor.h"
#include "preview_host.h"
#include "strip_document.h"
#include "ui_kit/error_texts.h"

#include <QFileInfo>
#include <QLocale>
#include <QPushButton>

namespace sprite {

void PreviewWindow::save()
{
    if (!btn_save->isEnabled())
        return; // the shortcut, while a new strip is on its way
    Dialogs& dialogs = host_.dialogs();
    const QString& source = parameters().original_path;
    const QString path = dialogs.save_file(
        this, source_folder(source), default_strip_name(source), QStringLiteral("png"), QStringLiteral("PNG (*.png)"));
    if (path.isEmpty())
        return;
    auto fail = [&](const QString& reason) { report_save_failure(path, reason); };
    // The name's extension picks the format; one with no writer is an error,
    // not a PNG under another name.
    const std::optional<QByteArray> format = writable_format(path);
    if (!format) {
        fail(QStringLiteral("%1: no image format is written for the extension \"%2\"")
                 .arg(path, QFileInfo(path).suffix().toLower()));
        return;
    }
    try {
        const WaitCursor busy;
        write_image_atomically(state().current_img, path, *format, state().origin.notes().colour);
    } catch (const std::exception& e) {
        fail(failure_text(e));
        return;
    }
    QWidget* const owner = parentWidget();
    on_preview_closing();
    if (!dialogs.ask_yes_no(owner, QStringLiteral("完了"), QStringLiteral("保存しました。\nフォルダを開きますか？")))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    // Without a file manager the click would otherwise do nothing at all.
    if (!dialogs.open_folder(folder))
        dialogs.show_warning(owner, QStringLiteral("警告"), QStringLiteral("フォルダを開けませんでした:\n") + folder);
}

void PreviewWindow::save_as()
{
    if (!btn_save->isEnabled())
        return; // as Save: not while a new strip is on its way
    Dialogs& dialogs = host_.dialogs();
    const QString& source = parameters().original_path;
    // Each kind with the name it suggests, beside the sheet.
    std::vector<const OutputKind*> kinds;
    std::vector<SaveChoice> choices;
    for (const OutputKind& kind : output_kinds())
        if (kind.save_as_label) {
            kinds.push_back(&kind);
            choices.push_back({save_as_filter(kind), QFileInfo(default_output_path(kind, source)).fileName()});
        }
    const QString last_folder = host_.save_as_folder();
    const std::optional<std::pair<QString, int>> chosen
        = dialogs.save_file_as(this, last_folder.isEmpty() ? source_folder(source) : last_folder, choices);
    if (!chosen || chosen->second < 0 || static_cast<size_t>(chosen->second) >= kinds.size())
        return;
    const QString& path = chosen->first;
    const OutputKind& kind = *kinds[static_cast<size_t>(chosen->second)];
    // The dialog gives a GIF its extension; one typed otherwise is no GIF's name.
    if (kind.needs_extension && QFileInfo(path).suffix().compare(QLatin1String(kind.extension), Qt::CaseInsensitive)) {
        report_save_failure(path,
            QStringLiteral("%1: a %2 is saved under a name ending in .%3")
                .arg(path, QLatin1String(kind.noun), QLatin1String(kind.extension)));
        return;
    }
    // The file chosen, and those that come with it beside it.
    std::vector<PlannedOutput> outputs{{kind.id, path}};
    for (const OutputKind& other : output_kinds())
        if (other.id != kind.id && other.comes_with == kind.id)
            outputs.push_back({other.id, default_output_path(other, source, path)});
    const ExportPlan plan(source, std::move(outputs));
    if (const QString clash = find_output_clash({plan}); !clash.isEmpty()) {
        report_save_failure(path, clash);
        return;
    }
    try {
        const WaitCursor busy;
        plan.refuse_replacing_the_sheet();
        const FrameList& frames = document_->frames();
        if (!frames.empty())
            plan.check_frame_size(frames.front().size());
        const ExportSource export_source{
            .frames = frames, .origin = state().origin, .sheet = source, .timing = document_->timing()};
        plan.write(plan.encode(export_source));
    } catch (const std::exception& e) {
        report_save_failure(path, failure_text(e));
        return;
    }
    host_.remember_save_as_folder(QFileInfo(path).absolutePath());
    notice_->show_notice(saved_notice(plan));
}

QString PreviewWindow::saved_notice(const ExportPlan& plan)
{
    QStringList files;
    for (const PlannedOutput& output : plan.outputs()) {
        const QFileInfo file(output.path);
        files << QStringLiteral("%1, %2").arg(
            file.fileName(), QLocale::c().formattedDataSize(file.size(), 1, QLocale::DataSizeSIFormat));
    }
    return QStringLiteral("Saved ") + files.join(QStringLiteral(" and "));
}

void PreviewWindow::report_save_failure(const QString& path, const QString& reason)
{
    // On disk before the box appears, as the conversion's failures are.
    ErrorLog::record(QStringLiteral("保存処理中にエラーが発生しました。"), QStringLiteral("%1: %2").arg(path, reason));
    host_.dialogs().show_error(this, QStringLiteral("Error"), QStringLiteral("保存エラー: ") + reason);
}

} // namespace sprite
