#pragma once

#include "output_kind.h"

#include <QString>

#include <vector>

namespace sprite {

// One file a conversion will write.
struct PlannedOutput {
    OutputId kind;
    QString path;
};

// The files one sheet's conversion writes, strip first, as the command line
// and Save as… plan them; checked before any work, encoded, then written.
class ExportPlan {
public:
    ExportPlan(QString sheet, std::vector<PlannedOutput> outputs);

    const QString& sheet() const { return sheet_; }
    const std::vector<PlannedOutput>& outputs() const { return outputs_; }
    // Where the strip goes, or where it stands when the plan writes none.
    QString strip_path() const;

    // Throws ConversionError (write_failed) when an output would replace
    // the sheet itself (links resolved).
    void refuse_replacing_the_sheet() const;
    // Throws ConversionError when a kind cannot hold frames of `frame` pixels.
    void check_frame_size(QSize frame) const;
    // The memory its encodings hold besides the frames and the strip, for
    // `count` frames of `frame` pixels.
    qint64 working_bytes(qint64 count, QSize frame) const;
    // Every file's bytes, in order.
    std::vector<QByteArray> encode(const ExportSource& source) const;
    // Writes `files` (encode's) as one set (write_files_atomically): a failed
    // write leaves every old file as it was. Returns the paths written,
    // joined by ", ".
    QString write(const std::vector<QByteArray>& files) const;

private:
    QString sheet_;
    std::vector<PlannedOutput> outputs_;
};

// A text naming two outputs that would land on one file, or an output that
// would replace another sheet of the run (links resolved); empty when every
// output is its own.
QString find_output_clash(const std::vector<ExportPlan>& plans);

} // namespace sprite
