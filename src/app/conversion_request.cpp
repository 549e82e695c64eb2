// One press of the main button: read and check the inputs, convert, open the preview, report failures.

#include "conversion_request.h"

#include "main_settings.h"
#include "pasted_path.h"

#include "image/core_errors.h"
#include "platform/dialogs.h"
#include "platform/error_log.h"
#include "platform/wait_cursor.h"
#include "ui_kit/error_texts.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <typeinfo>

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#endif

namespace sprite {
namespace {

// Gives the readable name for the log: with GCC or Clang, St13runtime_error becomes
// std::runtime_error. The demangler allocates its result with malloc, hence std::free as the
// deleter. If demangling fails, the raw name is used.
QString type_name(const std::type_info& type)
{
#if defined(__GNUG__)
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && name)
        return QString::fromUtf8(name.get());
#endif
    return QString::fromUtf8(type.name());
}

} // namespace

// The inputs are held by value, so later edits in the window do not reach this request. The
// dialogs object is held by reference and must outlive it.
ConversionRequest::ConversionRequest(MainInputs inputs, Dialogs& dialogs, QWidget* parent, OpenPreview open_preview)
    : inputs_(std::move(inputs)), dialogs_(dialogs), parent_(parent), open_preview_(std::move(open_preview))
{ }

// Throws instead of returning an empty value, so call it inside a step given to
// reporting_failures, as read_parameters does.
int ConversionRequest::entry_integer(const QString& text)
{
    if (const std::optional<int> value = MainSettings::read_integer(text))
        return *value;
    throw IntegerReadError(
        QCoreApplication::translate("ConversionRequest", "expected an integer but got \"%1\"").arg(text).toStdString());
}

QString ConversionRequest::system_error_text(const QString& description)
{
    return QCoreApplication::translate(
        "ConversionRequest", "処理中にエラーが発生しました:\n%1\n\n詳細は error.log を確認してください。")
        .arg(description);
}

// An empty result means the user has already been shown a box, so the caller just stops.
std::optional<ConversionParameters> ConversionRequest::read_parameters()
{
    const QString path = usable_path(inputs_.file_path);
    if (path.isEmpty()) {
        dialogs_.show_warning(parent_, QCoreApplication::translate("ConversionRequest", "警告"),
            QCoreApplication::translate("ConversionRequest", "ファイルを選択してください。"));
        return std::nullopt;
    }
    if (!QFileInfo::exists(path)) {
        dialogs_.show_error(parent_, QCoreApplication::translate("ConversionRequest", "エラー"),
            QCoreApplication::translate("ConversionRequest", "ファイルが見つかりません。"));
        return std::nullopt;
    }
    // Assigned as the last act of the step below. If a check throws, it stays empty and half-read
    // values never get out.
    std::optional<ConversionParameters> parameters;
    reporting_failures([&] {
        const int rows = entry_integer(inputs_.rows_var);
        const int cols = entry_integer(inputs_.cols_var);
        // Checks run in order and the first failure ends the step, so one press reports one
        // problem. A grid of 0 rows stops here before the offsets are read.
        if (rows <= 0 || cols <= 0)
            throw InputError(ErrorKind::grid_not_positive);
        const int offset_x = entry_integer(inputs_.offset_x);
        const int offset_y = entry_integer(inputs_.offset_y);
        const int spacing_x = entry_integer(inputs_.spacing_x);
        const int spacing_y = entry_integer(inputs_.spacing_y);
        // Unlike the grid and the resize target, zero is valid here.
        if (offset_x < 0 || offset_y < 0 || spacing_x < 0 || spacing_y < 0)
            throw InputError(ErrorKind::other, "the offset and the spacing are 0 or more");
        std::optional<QSize> resize_target;
        // The size fields are read only when resizing is on, so leftover text in them cannot block
        // a conversion without it.
        if (inputs_.enable_resize) {
            const int w = entry_integer(inputs_.resize_w);
            const int h = entry_integer(inputs_.resize_h);
            if (w <= 0 || h <= 0)
                throw InputError(ErrorKind::resize_not_positive);
            resize_target = QSize(w, h);
        }
        parameters = ConversionParameters{path, rows, cols, resize_target, inputs_.resize_filter,
            QPoint(offset_x, offset_y), QSize(spacing_x, spacing_y)};
    });
    return parameters;
}

// Members not named here keep their defaults. The grid, offset and spacing reach the converter
// through the parameters, which run passes beside these options.
ProcessOptions ConversionRequest::options(const ConversionParameters& parameters) const
{
    return {.trim_padding = inputs_.trim_padding, .resize_target = parameters.resize_target};
}

void ConversionRequest::finish(JobOutcome outcome, ConversionParameters parameters)
{
    // A cancelled job ends without a box or a preview.
    if (outcome.cancelled)
        return;
    reporting_failures([&] {
        // Rethrown inside the step so that a failure of the job is sorted and worded by the same
        // handlers as a bad input. A failure while opening the preview is caught there too. An
        // outcome neither cancelled nor failed must hold a result, since it is dereferenced next.
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        open_preview_({std::move(*outcome.result), std::move(parameters)});
    });
}

// Runs the conversion to its end before returning. The options are worked out first because finish
// takes the parameters by move.
void ConversionRequest::run(const SheetConverter& convert)
{
    std::optional<ConversionParameters> parameters = read_parameters();
    if (!parameters)
        return;
    const ProcessOptions how = options(*parameters);
    JobMonitor monitor;
    JobOutcome outcome;
    {
        // The inner block ends before finish is called, so the cursor is restored by the time a
        // failure box or the preview opens.
        const WaitCursor busy; // back before any box
        outcome = JobOutcome::of(
            [&](JobMonitor& watching) { return convert(*parameters, how, QImage(), watching); }, monitor);
    }
    finish(std::move(outcome), std::move(*parameters));
}

// Bad input gets a box worded by its kind and no log entry; other exceptions are logged as well as
// shown. The InputError handler has to come first, because the first handler that matches wins.
// Nothing thrown by the step itself passes this point.
void ConversionRequest::reporting_failures(const std::function<void()>& step)
{
    try {
        step();
    } catch (const InputError& e) {
        dialogs_.show_error(
            parent_, QCoreApplication::translate("ConversionRequest", "入力エラー"), failure_wording(e.kind()));
    } catch (const std::exception& e) {
        // typeid on the reference yields the type actually thrown, not std::exception, so the log
        // names the real class. The log takes what() while the box takes failure_text.
        report_unexpected(type_name(typeid(e)), QString::fromUtf8(e.what()), failure_text(e));
    } catch (...) {
        const QString unknown = QCoreApplication::translate("ConversionRequest", "an unknown failure");
        report_unexpected(QStringLiteral("unknown"), unknown, unknown);
    }
}

// `kind` and `description` go to the log, as in "std::runtime_error: disk full", and `shown` goes
// into the box, whose text sends the user to error.log.
void ConversionRequest::report_unexpected(const QString& kind, const QString& description, const QString& shown)
{
    // On disk before the box appears.
    ErrorLog::record(
        QStringLiteral("変換処理中に予期せぬエラーが発生しました。"), QStringLiteral("%1: %2").arg(kind, description));
    dialogs_.show_error(
        parent_, QCoreApplication::translate("ConversionRequest", "システムエラー"), system_error_text(shown));
}

} // namespace sprite
