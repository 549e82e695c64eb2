// sprite-strip: the conversion core on the command line, for build pipelines.

#include "cli_options.h"
#include "export/sheet_job.h"
#include "jobs/sheet_pool.h"
#include "library_noise_filter.h"
#include "ordered_output.h"
#include "sheet_converter.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <exception>

// Exits with parse_cli's own code when there is only text to print, with 2 when outputs clash, and
// with 1 when a sheet fails to convert.
int main(int argc, char* argv[])
{
    using sprite::error_stream;
    using sprite::print;
    // Made before everything else so that descriptor 2 is already redirected when work starts,
    // and, as locals go in reverse order, destroyed after the pool and the output. It swaps the
    // stream behind error_stream(), so that function is called anew for each line.
    const sprite::LibraryNoiseFilter quiet_libraries;
    sprite::capture_image_library_messages();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sprite-strip"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SPRITE_TOOL_VERSION));

    // The arguments come from QCoreApplication, so the application object has to exist by now.
    const sprite::CliRequest request = sprite::parse_cli(QCoreApplication::arguments(), QThread::idealThreadCount());
    if (const auto* exit = std::get_if<sprite::CliExit>(&request)) {
        print(exit->code == 0 ? stdout : error_stream(), exit->text);
        return exit->code;
    }
    const auto& options = std::get<sprite::CliOptions>(request);
    // Shifting by 20 turns MiB into bytes: 512 becomes 536870912. The limit is set before any job
    // can start.
    sprite::set_job_memory_limit(options.memory_limit_mib << 20);
    if (options.detect_only) {
        std::atomic<bool> any_missing{false};
        sprite::OrderedOutput output(options.sheets.size());
        const sprite::SheetPool pool(options.sheets.size(), options.jobs, QThread::idealThreadCount());
        pool.run([&](qsizetype i, int) {
            const QString& sheet = options.sheets[i];
            try {
                bool found = false;
                const QString line = sprite::detect_line(sheet, &found);
                any_missing = any_missing || !found;
                output.finish(i, {{stdout, line + u'\n'}});
            } catch (const std::exception& e) {
                any_missing = true;
                // A sheet that cannot be read still has to finish, or the lines of all later
                // sheets would stay waiting.
                output.finish(i,
                    {{error_stream(),
                        QStringLiteral("sprite-strip: cannot read %1: %2\n")
                            .arg(sheet, sprite::describe_failure(e, sheet))}});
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
    // The lines come in the order the sheets were given, however the work finishes.
    sprite::OrderedOutput output(options.sheets.size());
    const sprite::SheetPool pool(options.sheets.size(), options.jobs, QThread::idealThreadCount());
    // The work uses these locals by reference and any_failed is read right afterwards, so this
    // relies on run returning only once all sheets are done.
    pool.run([&](qsizetype i, int encoder_threads) {
        const QString& sheet = options.sheets[i];
        // The list belongs to the current thread, so it must be fetched inside the work. It is
        // cleared because the same thread may have converted another sheet before, whose messages
        // would be blamed on this one.
        QStringList& library_said = sprite::image_library_messages();
        library_said.clear();
        std::vector<sprite::OrderedOutput::Line> said;
        try {
            QStringList warnings;
            const QString line = sprite::convert_sheet(sheet, options, encoder_threads, &warnings);
            // Quiet drops the report line only; warnings and failures are still printed.
            if (!options.quiet)
                said.push_back({stdout, line + u'\n'});
            for (const QString& warning : warnings)
                said.push_back({error_stream(), QStringLiteral("sprite-strip: warning: %1: %2\n").arg(sheet, warning)});
            // Decoded all the same, but the reader had to make up for missing data.
            if (!library_said.isEmpty())
                said.push_back({error_stream(),
                    QStringLiteral("sprite-strip: warning: %1: the image data is incomplete or damaged [%2]\n")
                        .arg(sheet, library_said.join(QStringLiteral("; ")))});
        } catch (const std::exception& e) {
            any_failed = true;
            said.push_back({error_stream(),
                QStringLiteral("sprite-strip: cannot convert %1: %2\n")
                    .arg(sheet, sprite::describe_failure(e, sheet, library_said))});
        }
        // Placed after the catch so that success and failure both reach it, even with no lines to
        // say: a quiet sheet without warnings must still release those behind it.
        output.finish(i, std::move(said));
    });
    return any_failed ? 1 : 0;
}
