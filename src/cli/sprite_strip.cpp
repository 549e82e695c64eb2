// sprite-strip: the conversion core on the command line, for build pipelines.

#include "cli_options.h"
#include "jobs/sheet_pool.h"
#include "library_noise_filter.h"
#include "sheet_converter.h"

#include "conversion/sprite_logic.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>

namespace {

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
    using sprite::error_stream;
    const sprite::LibraryNoiseFilter quiet_libraries;
    sprite::capture_image_library_messages();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sprite-strip"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SPRITE_TOOL_VERSION));

    const sprite::CliRequest request = sprite::parse_cli(QCoreApplication::arguments(), QThread::idealThreadCount());
    if (const auto* exit = std::get_if<sprite::CliExit>(&request)) {
        print(exit->code == 0 ? stdout : error_stream(), exit->text);
        return exit->code;
    }
    const auto& options = std::get<sprite::CliOptions>(request);
    sprite::SpriteLogic::set_memory_limit(options.memory_limit_mib << 20);
    if (options.detect_only) {
        std::atomic<bool> any_missing{false};
        std::mutex output_lock;
        const sprite::SheetPool pool(options.sheets.size(), options.jobs, QThread::idealThreadCount());
        pool.run([&](qsizetype i, int) {
            const QString& sheet = options.sheets[i];
            try {
                bool found = false;
                const QString line = sprite::detect_line(sheet, &found);
                any_missing = any_missing || !found;
                const std::lock_guard lock(output_lock);
                print(stdout, line + u'\n');
            } catch (const std::exception& e) {
                any_missing = true;
                const std::lock_guard lock(output_lock);
                print(error_stream(),
                    QStringLiteral("sprite-strip: cannot read %1: %2\n")
                        .arg(sheet, sprite::describe_failure(e, sheet)));
            }
        });
        return any_missing ? 1 : 0;
    }
    // Refused before any work: otherwise one sheet's strip silently loses to another's.
    if (const QString clash = sprite::find_output_clash(options); !clash.isEmpty()) {
        print(error_stream(), QStringLiteral("sprite-strip: %1; nothing was converted\n").arg(clash));
        return 2;
    }

    // One sheet's failure never stops the others.
    std::atomic<bool> any_failed{false};
    std::mutex output_lock;
    const sprite::SheetPool pool(options.sheets.size(), options.jobs, QThread::idealThreadCount());
    pool.run([&](qsizetype i, int encoder_threads) {
        const QString& sheet = options.sheets[i];
        QStringList& library_said = sprite::image_library_messages();
        library_said.clear();
        try {
            QStringList warnings;
            const QString line = sprite::convert_sheet(sheet, options, encoder_threads, &warnings);
            const std::lock_guard lock(output_lock);
            if (!options.quiet)
                print(stdout, line + u'\n');
            for (const QString& warning : warnings)
                print(error_stream(), QStringLiteral("sprite-strip: warning: %1: %2\n").arg(sheet, warning));
            // Decoded all the same, but the reader had to make up for missing data.
            if (!library_said.isEmpty())
                print(error_stream(),
                    QStringLiteral("sprite-strip: warning: %1: the image data is incomplete or damaged [%2]\n")
                        .arg(sheet, library_said.join(QStringLiteral("; "))));
        } catch (const std::exception& e) {
            any_failed = true;
            const std::lock_guard lock(output_lock);
            print(error_stream(),
                QStringLiteral("sprite-strip: cannot convert %1: %2\n")
                    .arg(sheet, sprite::describe_failure(e, sheet, library_said)));
        }
    });
    return any_failed ? 1 : 0;
}
