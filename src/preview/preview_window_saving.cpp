// The preview window's saving: Save (the strip, then the window closes) and Save as… (strip + JSON, or APNG).

#include "preview_window.h"

#include "animation_player.h"
#include "codecs/apng_encoder.h"
#include "codecs/gif_encoder.h"
#include "codecs/image_file_writer.h"
#include "export/frame_data.h"
#include "export/strip_naming.h"
#include "platform/dialogs.h"
#include "platform/error_log.h"
#include "platform/wait_cursor.h"
#include "preview_host.h"

#include <QFileInfo>
#include <QPushButton>

namespace sprite {

void PreviewWindow::save()
{
    if (!btn_save->isEnabled())
        return; // the shortcut, while a new strip is on its way
    Dialogs& dialogs = host_.dialogs();
    const QString& source = parameters_.original_path;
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
        write_image_atomically(state_.current_img, path, *format);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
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
    const QString& source = parameters_.original_path;
    const QStringList kinds = {QStringLiteral("PNG strip + JSON (*.png)"), QStringLiteral("Animated PNG (*.png)"),
        QStringLiteral("GIF (*.gif)")};
    const std::optional<std::pair<QString, int>> chosen
        = dialogs.save_file_as(this, source_folder(source), default_strip_name(source), kinds);
    if (!chosen)
        return;
    const auto& [path, kind] = *chosen;
    // The dialog gives a GIF its extension; one typed otherwise is no GIF's name.
    if (kind == 2 && QFileInfo(path).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) != 0) {
        report_save_failure(path, QStringLiteral("%1: a GIF is saved under a name ending in .gif").arg(path));
        return;
    }
    try {
        const WaitCursor busy;
        if (kind == 0) {
            write_image_atomically(state_.current_img, path, "png");
            const QString data_path = with_suffix(path, QStringLiteral(".json"));
            const FrameData data
                = FrameData::of(state_.origin, file_stem(source), QFileInfo(path).fileName(), player_->timing());
            write_file_atomically(QByteArray::fromStdString(data.json()), data_path);
        } else if (kind == 1) {
            write_file_atomically(ApngEncoder().encode(player_->state().current_frames, player_->timing()), path);
        } else {
            write_file_atomically(GifEncoder::encode(player_->state().current_frames, player_->timing()), path);
        }
    } catch (const std::exception& e) {
        report_save_failure(path, QString::fromUtf8(e.what()));
    }
}

void PreviewWindow::report_save_failure(const QString& path, const QString& reason)
{
    // On disk before the box appears, as the conversion's failures are.
    ErrorLog::record(QStringLiteral("保存処理中にエラーが発生しました。"), QStringLiteral("%1: %2").arg(path, reason));
    host_.dialogs().show_error(this, QStringLiteral("Error"), QStringLiteral("保存エラー: ") + reason);
}

} // namespace sprite
