// The preview window's saving: Save (the strip, then the window closes) and Save as… (strip + JSON, or APNG).

#include "preview_window.h"

#include "animation_player.h"
#include "export/export_plan.h"
#include "export/sheet_job.h"
#include "export/strip_naming.h"
#include "fading_notice.h"
#include "image/core_errors.h"
#include "jobs/background_job.h"
#include "platform/dialogs.h"
#include "platform/error_log.h"
#include "preview_host.h"
#include "strip_document.h"
#include "ui_kit/error_texts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>

#include <system_error>

namespace sprite {
namespace {

QString narrower_than_a_frame(const NarrowerThanAFrame& narrow)
{
    return QCoreApplication::translate(
        "PreviewWindow", "the max width of %1 px is narrower than one frame (%2 px with its extrusion)")
        .arg(narrow.layout().max_width)
        .arg(narrow.frame().width() + 2 * narrow.layout().extrude);
}

} // namespace

void PreviewWindow::save()
{
    if (!btn_save->isEnabled() || save_job_)
        return; // the shortcut, while a new strip is on its way or a save runs
    Dialogs& dialogs = host_.dialogs();
    const QString& source = parameters().original_path;
    const QString path = dialogs.save_file(this, source_folder(source), default_strip_name(source),
        QStringLiteral("png"), QCoreApplication::translate("PreviewWindow", "PNG (*.png)"));
    if (path.isEmpty())
        return;
    auto fail = [&](const QString& reason) { report_save_failure(path, reason); };
    // The name's extension picks the format; one with no writer is an error,
    // not a PNG under another name.
    const std::optional<QByteArray> format = image_format_of(path);
    if (!format) {
        fail(QCoreApplication::translate("PreviewWindow", "%1: no image format is written for the extension \"%2\"")
                 .arg(path, QFileInfo(path).suffix().toLower()));
        return;
    }
    SheetJob job = document_->sheet_job();
    job.outputs = {{OutputId::strip, path}};
    job.strip_format = *format;
    start_saving(std::move(job), path, [this, path](const SheetJobReport&) {
        Dialogs& dialogs = host_.dialogs();
        QWidget* const owner = parentWidget();
        on_preview_closing();
        if (!dialogs.ask_yes_no(owner, QCoreApplication::translate("PreviewWindow", "完了"),
                QCoreApplication::translate("PreviewWindow", "保存しました。\nフォルダを開きますか？")))
            return;
        const QString folder = QFileInfo(path).absolutePath();
        // Without a file manager the click would otherwise do nothing at all.
        if (!dialogs.open_folder(folder))
            dialogs.show_warning(owner, QCoreApplication::translate("PreviewWindow", "警告"),
                QCoreApplication::translate("PreviewWindow", "フォルダを開けませんでした:\n") + folder);
    });
}

void PreviewWindow::save_as()
{
    if (!btn_save->isEnabled() || save_job_)
        return; // as Save: not while a new strip is on its way or a save runs
    Dialogs& dialogs = host_.dialogs();
    const QString& source = parameters().original_path;
    // Each kind with the name it suggests, beside the sheet; on a sheet of
    // several rows the strip also with a frame tag a row, or as a strip a row.
    struct Offer {
        const OutputKind* kind;
        bool row_tags = false;
        bool per_row = false;
    };
    std::vector<Offer> offers;
    std::vector<SaveChoice> choices;
    for (const OutputKind& kind : output_kinds())
        if (kind.save_as_label) {
            offers.push_back({&kind});
            choices.push_back({save_as_filter(kind), QFileInfo(default_output_path(kind, source)).fileName()});
        }
    const int rows = sheet_rows();
    if (rows > 1) {
        const OutputKind& strip = output_kind(OutputId::strip);
        const QString name = QFileInfo(default_output_path(strip, source)).fileName();
        offers.push_back({&strip, true, false});
        choices.push_back(
            {QCoreApplication::translate("PreviewWindow", "PNG strip + JSON, a tag a row (*.png)"), name});
        offers.push_back({&strip, false, true});
        choices.push_back({QCoreApplication::translate("PreviewWindow", "PNG strip + JSON a row (*.png)"), name});
    }
    const QString last_folder = host_.save_as_folder();
    SaveLayout layout = save_layout_;
    const std::optional<std::pair<QString, int>> chosen
        = dialogs.save_file_as(this, last_folder.isEmpty() ? source_folder(source) : last_folder, choices, &layout);
    if (!chosen || chosen->second < 0 || static_cast<size_t>(chosen->second) >= offers.size())
        return;
    const QString& path = chosen->first;
    const Offer& offer = offers[static_cast<size_t>(chosen->second)];
    const OutputKind& kind = *offer.kind;
    save_layout_ = layout;
    const StripLayoutOptions strip_layout{layout.max_width, layout.padding, layout.extrude};
    // The dialog gives a GIF its extension; one typed otherwise is no GIF's name.
    if (kind.needs_extension && QFileInfo(path).suffix().compare(QLatin1String(kind.extension), Qt::CaseInsensitive)) {
        report_save_failure(path,
            QCoreApplication::translate("PreviewWindow", "%1: a %2 is saved under a name ending in .%3")
                .arg(path, QLatin1String(kind.noun), QLatin1String(kind.extension)));
        return;
    }
    // The file chosen, and those that come with it beside it, written from
    // the frames shown; a strip a row takes the name chosen with "_rowN"
    // before its extension.
    SheetJob job = document_->sheet_job();
    job.strip_format = "png";
    job.layout = strip_layout;
    job.split_rows = offer.per_row;
    job.row_tags = offer.row_tags;
    for (const auto& [id, file] : save_as_outputs(kind, path))
        job.outputs.push_back({id, file});
    if (const QString clash = find_output_clash(plans_of(job, rows)); !clash.isEmpty()) {
        report_save_failure(path, clash);
        return;
    }
    start_saving(std::move(job), path, [this, path](const SheetJobReport& report) {
        host_.remember_save_as_folder(QFileInfo(path).absolutePath());
        notice_->show_notice(saved_notice(report.plans));
    });
}

void PreviewWindow::start_saving(SheetJob job, const QString& path, std::function<void(const SheetJobReport&)> saved)
{
    try {
        save_job_ = new BackgroundJob<SheetJobReport>(
            this, [job = std::move(job)](JobMonitor& monitor) { return run_sheet_job(job, &monitor); },
            [this, path, saved = std::move(saved)](Outcome<SheetJobReport> outcome) {
                save_job_ = nullptr;
                show_saving(false);
                if (outcome.cancelled)
                    return; // nothing was written
                if (!outcome.failure) {
                    saved(*outcome.result);
                    return;
                }
                try {
                    std::rethrow_exception(outcome.failure);
                } catch (const NarrowerThanAFrame& narrow) {
                    report_save_failure(path, narrower_than_a_frame(narrow));
                } catch (const std::exception& e) {
                    report_save_failure(path, failure_text(e));
                }
            });
    } catch (const std::system_error& e) {
        report_save_failure(path, QString::fromLocal8Bit(e.what()));
        return;
    }
    show_saving(true);
}

void PreviewWindow::show_saving(bool saving)
{
    btn_save->setText(saving ? QCoreApplication::translate("PreviewWindow", "キャンセル (Cancel)")
                             : QCoreApplication::translate("PreviewWindow", "この内容で保存 (Save)"));
    btn_save->setEnabled(saving || !document_->busy());
    btn_save_as->setEnabled(!saving);
    progress_->follow(saving ? save_job_.data() : document_->job());
}

QString PreviewWindow::saved_notice(const std::vector<ExportPlan>& plans)
{
    const auto size_text
        = [](qint64 bytes) { return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); };
    QStringList files;
    QStringList names;
    qint64 total = 0;
    for (const ExportPlan& plan : plans)
        for (const PlannedOutput& output : plan.outputs()) {
            const QFileInfo file(output.path);
            files << QStringLiteral("%1, %2").arg(file.fileName(), size_text(file.size()));
            names << file.fileName();
            total += file.size();
        }
    // A strip a row writes many: their count and size, the first and the last.
    if (files.size() > 2)
        return QCoreApplication::translate("PreviewWindow", "Saved %1 files, %2: %3 … %4")
            .arg(files.size())
            .arg(size_text(total), names.constFirst(), names.constLast());
    return QCoreApplication::translate("PreviewWindow", "Saved ")
        + files.join(QCoreApplication::translate("PreviewWindow", " and "));
}

void PreviewWindow::report_save_failure(const QString& path, const QString& reason)
{
    // On disk before the box appears, as the conversion's failures are.
    ErrorLog::record(QStringLiteral("保存処理中にエラーが発生しました。"), QStringLiteral("%1: %2").arg(path, reason));
    host_.dialogs().show_error(this, QCoreApplication::translate("PreviewWindow", "Error"),
        QCoreApplication::translate("PreviewWindow", "保存エラー: ") + reason);
}

} // namespace sprite
