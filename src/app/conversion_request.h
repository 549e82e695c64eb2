#pragma once

#include "jobs/background_job.h"
#include "preview/converted_sheet.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class QWidget;

namespace sprite {

class Dialogs;

// Text in a number entry that is no number: a failure, but not one of the
// user-facing input errors.
class IntegerReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The main window's inputs as they read at the press, unchecked.
struct MainInputs {
    QString file_path;
    QString rows_var;
    QString cols_var;
    bool enable_resize = false;
    QString resize_w; // read only with enable_resize
    QString resize_h;
    bool trim_padding = false;
    // Where the cells lie: whole numbers of 0 or more.
    QString offset_x = QStringLiteral("0");
    QString offset_y = QStringLiteral("0");
    QString spacing_x = QStringLiteral("0");
    QString spacing_y = QStringLiteral("0");
    ResizeFilter resize_filter = ResizeFilter::lanczos; // read only with enable_resize
};

using OpenPreview = std::function<void(ConvertedSheet sheet)>;

// One press of the main button: validates the inputs, converts without
// transparency and opens a preview with the result and the parameters read.
// Input errors are shown as they are; every other failure is logged first,
// then shown as a system error. The conversion itself runs where the caller
// runs it, between read_parameters and finish.
class ConversionRequest {
public:
    ConversionRequest(MainInputs inputs, Dialogs& dialogs, QWidget* parent, OpenPreview open_preview);

    // The checked parameters; after a mistake, none, its box shown.
    std::optional<ConversionParameters> read_parameters();
    // How the press converts: no transparency, the trim flag as read.
    ProcessOptions options(const ConversionParameters& parameters) const;
    // After the conversion: opens the preview or reports the failure; a
    // cancelled conversion ends without a word.
    void finish(JobOutcome outcome, ConversionParameters parameters);
    // All three here, converting on this thread.
    void run(const SheetConverter& convert = convert_sheet);

    // MainSettings::read_integer for a conversion: anything else throws
    // IntegerReadError quoting the text, which the request reports as
    // unexpected.
    static int entry_integer(const QString& text);

    // The four lines of the system error box.
    static QString system_error_text(const QString& description);

private:
    // Runs `step`, showing what it throws as the press's failures are shown.
    void reporting_failures(const std::function<void()>& step);
    // Logs the failure's type and `description`; the box shows `shown`.
    void report_unexpected(const QString& kind, const QString& description, const QString& shown);

    MainInputs inputs_;
    Dialogs& dialogs_;
    QWidget* parent_;
    OpenPreview open_preview_;
};

} // namespace sprite
