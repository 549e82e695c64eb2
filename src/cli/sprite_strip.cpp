// sprite-strip: the conversion core on the command line, for build pipelines.

#include "cli_options.h"
#include "sheet_converter.h"

#include <QCoreApplication>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <QThread>

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The image library's own warnings (libpng's among them) belong to the sheet
// being converted on this thread: they are kept for its failure line instead
// of being printed raw.
thread_local QStringList image_library_said;
QtMessageHandler next_handler = nullptr;

void keep_image_library_messages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool image_library = (context.category && qstrcmp(context.category, "qt.gui.imageio") == 0)
        || message.startsWith(QLatin1String("libpng"));
    if (image_library && type != QtFatalMsg) {
        image_library_said << message.trimmed();
        return;
    }
    if (next_handler)
        next_handler(type, context, message);
}

#ifdef Q_OS_UNIX
// libpng prints its errors to the process's stderr itself, outside Qt's
// logging. While this lives, stderr is a pipe whose lines go on to the real
// one, except libpng's: the failure line already says what they would.
class LibraryNoiseFilter {
public:
    LibraryNoiseFilter()
    {
        int ends[2];
        real_ = dup(STDERR_FILENO);
        if (real_ < 0 || pipe(ends) != 0)
            return;
        std::fflush(stderr);
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
        reader_ = std::thread([this, in = ends[0]] { forward(in); });
    }
    ~LibraryNoiseFilter()
    {
        if (!reader_.joinable())
            return;
        std::fflush(stderr);
        dup2(real_, STDERR_FILENO); // the pipe's last writer goes: the reader ends
        reader_.join();
    }
    LibraryNoiseFilter(const LibraryNoiseFilter&) = delete;
    LibraryNoiseFilter& operator=(const LibraryNoiseFilter&) = delete;

private:
    void forward(int in) const
    {
        std::string line;
        char c = 0;
        while (read(in, &c, 1) == 1) {
            line += c;
            if (c != '\n')
                continue;
            if (line.rfind("libpng", 0) != 0) [[maybe_unused]]
                const auto written = write(real_, line.data(), line.size());
            line.clear();
        }
        if (!line.empty() && line.rfind("libpng", 0) != 0) [[maybe_unused]]
            const auto written = write(real_, line.data(), line.size());
        close(in);
    }

    int real_ = -1;
    std::thread reader_;
};
#endif

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef Q_OS_UNIX
    const LibraryNoiseFilter quiet_libraries;
#endif
    next_handler = qInstallMessageHandler(keep_image_library_messages);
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
            image_library_said.clear();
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
                    QStringLiteral("sprite-strip: cannot convert %1: %2\n")
                        .arg(sheet, sprite::describe_failure(e, image_library_said)));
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
