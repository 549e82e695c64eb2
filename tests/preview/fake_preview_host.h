#pragma once

#include "platform/fake_dialogs.h"
#include "preview/converted_sheet.h"
#include "preview/preview_host.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

namespace sprite::test {

// A host that answers from FakeDialogs and counts what windows ask of it.
class FakePreviewHost : public PreviewHost {
public:
    FakeDialogs fake_dialogs;
    QString geometry;
    int records = 0;
    int themes_applied = 0;
    bool save_button_existed_at_theme = false;
    bool trim = false;
    int trim_reads = 0;
    // Conversions that read the sheet's file; shared with the conversion,
    // which may still run on a job's thread after a test let the host go.
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    int file_reads() const { return reads->load(); }
    // The core's conversion, counting reads of the file; tests may slow it.
    SheetConverter convert = [reads = reads](const ConversionParameters& parameters, const ProcessOptions& options,
                                 const QImage& sheet, JobMonitor& monitor) {
        if (sheet.isNull())
            ++*reads;
        return convert_sheet(parameters, options, sheet, monitor);
    };

    Dialogs& dialogs() override { return fake_dialogs; }
    QString preview_geometry() override { return geometry; }
    void record_preview_geometry(QWidget&) override { ++records; }
    bool trim_padding() override
    {
        ++trim_reads;
        return trim;
    }
    const SheetConverter& converter() override { return convert; }
    QString last_save_as_folder;
    QString save_as_folder() override { return last_save_as_folder; }
    void remember_save_as_folder(const QString& folder) override { last_save_as_folder = folder; }
    void apply_theme(QWidget& window) override
    {
        ++themes_applied;
        save_button_existed_at_theme = window.findChild<QWidget*>(QStringLiteral("btn_save")) != nullptr;
    }
};

// A conversion of `colours.size()` frames of `size`, each filled with its colour.
inline ConvertedSheet sheet_of(
    const std::vector<QColor>& colours, QSize size, const QString& path = QStringLiteral("/art/walk.png"))
{
    ConvertedSheet sheet;
    const int count = static_cast<int>(colours.size());
    sheet.result.count = count;
    sheet.result.strip_img = QImage(size.width() * count, size.height(), QImage::Format_ARGB32);
    QPainter painter(&sheet.result.strip_img);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < count; ++i) {
        QImage frame(size, QImage::Format_ARGB32);
        frame.fill(colours[static_cast<size_t>(i)]);
        painter.drawImage(i * size.width(), 0, frame);
        sheet.result.frames.push_back(frame);
    }
    // The strip stands in for the sheet it was cut from.
    sheet.result.origin = StripOrigin(sheet.result.strip_img, 1, count, size, QRect(QPoint(0, 0), size), size);
    sheet.parameters = {path, 1, count, std::nullopt};
    return sheet;
}

} // namespace sprite::test
