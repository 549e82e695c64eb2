// A conversion's outputs: checked against each other and the sheets, encoded, written.

#include "export_plan.h"

#include "conversion/conversion_stage.h"

#include "codecs/image_file_writer.h"
#include "image/core_errors.h"

#include <QFileInfo>

#include <map>

namespace sprite {
namespace {

// Compares canonical paths, so links and relative spellings of one file match. canonicalFilePath
// is empty for a file that does not exist; without the check for that, two missing files would
// count as the same.
bool same_file(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Where a path leads once links are resolved, for files that do not exist
// yet too: their folder resolved, then their name.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    // An existing file may itself be a link, so its whole path is resolved and not just its
    // folder.
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // If the folder does not exist either, the absolute path is used unresolved, so
    // find_output_clash still gets a usable map key.
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

QString noun(const PlannedOutput& output)
{
    return QLatin1String(output_kind(output.kind).noun);
}

} // namespace

ExportPlan::ExportPlan(QString sheet, std::vector<PlannedOutput> outputs)
    : sheet_(std::move(sheet)), outputs_(std::move(outputs))
{ }

// Empty when the plan has no strip among its outputs.
QString ExportPlan::strip_path() const
{
    for (const PlannedOutput& output : outputs_)
        if (output.kind == OutputId::strip)
            return output.path;
    return {};
}

// An output that does not exist yet passes, since same_file matches only existing files.
void ExportPlan::refuse_replacing_the_sheet() const
{
    for (const PlannedOutput& output : outputs_)
        if (same_file(sheet_, output.path))
            throw ConversionError(
                QStringLiteral("%1: refusing to overwrite the sheet itself").arg(output.path).toStdString(),
                ErrorKind::write_failed);
}

void ExportPlan::check_frame_size(QSize frame) const
{
    for (const PlannedOutput& output : outputs_)
        if (const auto check = output_kind(output.kind).check_frame_size)
            check(frame);
}

// A sum and not a maximum, because encode keeps each finished file in memory until the last one is
// done.
qint64 ExportPlan::working_bytes(qint64 count, QSize frame) const
{
    qint64 bytes = 0;
    for (const PlannedOutput& output : outputs_)
        bytes += output_kind(output.kind).working_bytes(count, frame);
    return bytes;
}

std::vector<QByteArray> ExportPlan::encode(const ExportSource& source) const
{
    std::vector<QByteArray> files;
    files.reserve(outputs_.size());
    const QString strip = strip_path();
    for (const PlannedOutput& output : outputs_) {
        // Passes the files finished out of the total: before the first of three outputs, 0 of 3.
        checkpoint(source.monitor, conversion_stage::encoding, qint64(files.size()), qint64(outputs_.size()));
        files.push_back(output_kind(output.kind).encode(source, output.path, strip));
    }
    return files;
}

QString ExportPlan::write(const std::vector<QByteArray>& files) const
{
    std::vector<FileBytes> set;
    QStringList written;
    for (size_t i = 0; i < outputs_.size(); ++i) {
        // Bytes and paths are matched by position alone. If there are fewer files than outputs,
        // at() throws here, before anything is written.
        set.push_back({outputs_[i].path, files.at(i)});
        written << outputs_[i].path;
    }
    write_files_atomically(set);
    return written.join(QStringLiteral(", "));
}

QString find_output_clash(const std::vector<ExportPlan>& plans)
{
    std::map<QString, QString> sheet_at;
    for (const ExportPlan& plan : plans)
        sheet_at.emplace(resolved(plan.sheet()), plan.sheet());
    std::map<QString, QString> written_by;
    for (const ExportPlan& plan : plans) {
        const QString& sheet = plan.sheet();
        std::map<QString, QString> own; // one sheet's outputs, each its own file
        for (const PlannedOutput& output : plan.outputs()) {
            const QString at = resolved(output.path);
            if (const auto twice = own.find(at); twice != own.end())
                return QStringLiteral("the %1 and the %2 of %3 would both be %4")
                    .arg(twice->second, noun(output), sheet, output.path);
            own.emplace(at, noun(output));
            if (const auto other = written_by.find(at); other != written_by.end() && other->second != sheet)
                return QStringLiteral("%1 and %2 would both write %3").arg(other->second, sheet, output.path);
            written_by.emplace(at, sheet);
            // A sheet's own file is let through here, as refuse_replacing_the_sheet covers that
            // case.
            if (const auto input = sheet_at.find(at); input != sheet_at.end() && input->second != sheet)
                return QStringLiteral("the %1 of %2 would replace %3, a sheet of this run")
                    .arg(noun(output), sheet, input->second);
        }
    }
    return {};
}

} // namespace sprite
