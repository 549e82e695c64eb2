// sprite-strip: the conversion core on the command line, for build pipelines.

#include "cli_options.h"
#include "sheet_converter.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sprite-strip"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SPRITE_TOOL_VERSION));

    const sprite::CliRequest request = sprite::parse_cli(QCoreApplication::arguments(), QThread::idealThreadCount());
    if (const auto* exit = std::get_if<sprite::CliExit>(&request)) {
        print(exit->code == 0 ? stdout : stderr, exit->text);
        return exit->code;
    }
    const auto& options = std::get<sprite::CliOptions>(request);

    // Each worker takes the next sheet; one sheet's failure never stops the others.
    std::atomic<qsizetype> next{0};
    std::atomic<bool> any_failed{false};
    std::mutex output_lock;
    auto work = [&] {
        for (qsizetype i = next++; i < options.sheets.size(); i = next++) {
            const QString& sheet = options.sheets[i];
            try {
                const QString line = sprite::convert_sheet(sheet, options);
                if (!options.quiet) {
                    const std::lock_guard lock(output_lock);
                    print(stdout, line + u'\n');
                }
            } catch (const std::exception& e) {
                any_failed = true;
                const std::lock_guard lock(output_lock);
                print(stderr,
                    QStringLiteral("sprite-strip: cannot convert %1: %2\n").arg(sheet, QString::fromUtf8(e.what())));
            }
        }
    };
    const qsizetype workers = std::min<qsizetype>(options.jobs, options.sheets.size());
    std::vector<std::jthread> pool;
    for (qsizetype i = 1; i < workers; ++i)
        pool.emplace_back(work);
    work();
    pool.clear();
    return any_failed ? 1 : 0;
}
