// error.log: Qt's logging of failures, one header line and details per record.

#include "error_log.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>

#include <memory>

namespace sprite {
namespace {

Q_LOGGING_CATEGORY(error_category, "sprite.error")

std::unique_ptr<QFile>& log_file()
{
    static std::unique_ptr<QFile> file;
    return file;
}

QtMessageHandler previous_handler = nullptr;

void handle_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // A critical message of another category is not ours and goes on to previous_handler.
    const bool ours = type == QtCriticalMsg && context.category
        && QLatin1String(context.category) == QLatin1String(error_category().categoryName());
    if (!ours) {
        if (previous_handler)
            previous_handler(type, context, text);
        return;
    }
    QFile* file = log_file().get();
    if (!file || !file->isOpen())
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
    // This arg fills both places in one pass, so a %1 inside text stays as written.
    file->write(QStringLiteral("%1 - ERROR - %2\n").arg(stamp, text).toUtf8());
    // Hands the record to the system at once instead of leaving it in QFile's buffer.
    file->flush();
}

} // namespace

void ErrorLog::install(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (file->open(QIODevice::WriteOnly | QIODevice::Append))
        log_file() = std::move(file);
    else
        log_file().reset();
    // On a second install Qt returns handle_message itself; keeping that as previous_handler would
    // make it call itself without end on a forwarded message.
    const QtMessageHandler replaced = qInstallMessageHandler(handle_message);
    if (replaced != handle_message)
        previous_handler = replaced;
}

void ErrorLog::record(const QString& message, const QString& details)
{
    // Without noquote, Qt would put the text in quotes and escape its line breaks.
    qCCritical(error_category).noquote() << message + u'\n' + details;
}

} // namespace sprite
