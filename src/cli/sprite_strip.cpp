// sprite-strip: the conversion core on the command line, for build pipelines.

#include "cli_options.h"
#include "sheet_converter.h"

#include "conversion/sprite_logic.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Where our own lines go: the real stderr, even while the filter below has
// made file descriptor 2 a pipe.
std::FILE* error_stream = stderr;

// The image library's own warnings (libpng's and the JPEG reader's among
// them) belong to the sheet being converted on this thread: they are kept
// for its line instead of being printed raw.
thread_local QStringList image_library_said;
QtMessageHandler next_handler = nullptr;

void keep_image_library_messages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool image_library = (context.category && qstrncmp(context.category, "qt.gui.imageio", 14) == 0)
        || message.startsWith(QLatin1String("libpng"));
    if (image_library && type != QtFatalMsg) {
        image_library_said << message.trimmed();
        return;
    }
#ifdef Q_OS_UNIX
    // The process ends right after: no relay is left to carry the message.
    if (type == QtFatalMsg && error_stream != stderr)
        dup2(fileno(error_stream), STDERR_FILENO);
#endif
    if (next_handler)
        next_handler(type, context, message);
}

#if defined(Q_OS_UNIX) && !defined(__SANITIZE_ADDRESS__)
// libpng prints its errors to the process's stderr itself, outside Qt's
// logging. While this lives, descriptor 2 is a pipe whose lines go on to the
// real stderr, except libpng's; our own lines bypass it (error_stream).
class LibraryNoiseFilter {
public:
    LibraryNoiseFilter()
    {
        int ends[2];
        real_ = dup(STDERR_FILENO);
        if (real_ < 0)
            return;
        std::FILE* direct = fdopen(dup(real_), "w");
        if (!direct || pipe2(ends, O_CLOEXEC) != 0) {
            if (direct)
                std::fclose(direct);
            close(real_);
            real_ = -1;
            return;
        }
        std::fflush(stderr);
        if (dup2(ends[1], STDERR_FILENO) < 0) {
            close(ends[0]);
            close(ends[1]);
            std::fclose(direct);
            return;
        }
        close(ends[1]);
        error_stream = direct;
        reader_ = std::thread([this, in = ends[0]] { forward(in); });
    }
    ~LibraryNoiseFilter()
    {
        if (reader_.joinable()) {
            std::fflush(stderr);
            dup2(real_, STDERR_FILENO); // the pipe's last writer goes: the reader ends
            reader_.join();
            std::fclose(error_stream);
            error_stream = stderr;
        }
        if (real_ >= 0)
            close(real_);
    }
    LibraryNoiseFilter(const LibraryNoiseFilter&) = delete;
    LibraryNoiseFilter& operator=(const LibraryNoiseFilter&) = delete;

private:
    void pass_on(const std::string& line) const
    {
        // libpng writes a message and its line end apart, so two threads'
        // messages can share a line; blank lines are such leftovers.
        if (line.empty() || line == "\n" || line.rfind("libpng ", 0) == 0)
            return;
        [[maybe_unused]] const auto written = write(real_, line.data(), line.size());
    }
    void forward(int in) const
    {
        std::string line;
        char c = 0;
        while (read(in, &c, 1) == 1) {
            line += c;
            if (c == '\n') {
                pass_on(line);
                line.clear();
            }
        }
        pass_on(line);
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
#if defined(Q_OS_UNIX) && !defined(__SANITIZE_ADDRESS__)
    const LibraryNoiseFilter quiet_libraries;
#endif
    next_handler = qInstallMessageHandler(keep_image_library_messages);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sprite-strip"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SPRITE_TOOL_VERSION));

    const sprite::CliRequest request = sprite::parse_cli(QCoreApplication::arguments(), QThread::idealThreadCount());
    if (const auto* exit = std::get_if<sprite::CliExit>(&request)) {
        print(exit->code == 0 ? stdout : error_stream, exit->text);
        return exit->code;
    }
    const auto& options = std::get<sprite::CliOptions>(request);
    sprite::SpriteLogic::set_memory_limit(options.memory_limit_mib << 20);
    // Refused before any work: otherwise one sheet's strip silently loses to another's.
    if (const QString clash = sprite::find_output_clash(options); !clash.isEmpty()) {
        print(error_stream, QStringLiteral("sprite-strip: %1; nothing was converted\n").arg(clash));
        return 2;
    }

    // Each worker takes the next sheet; one sheet's failure never stops the others.
    // The cores are shared among the sheets in work, so that the last one of a
    // batch encodes on all of them.
    const int cores = std::max(1, QThread::idealThreadCount());
    const qsizetype workers = std::min<qsizetype>(options.jobs, options.sheets.size());
    std::atomic<qsizetype> next{0};
    std::atomic<bool> any_failed{false};
    std::mutex output_lock;
    auto work = [&] {
        for (qsizetype i = next++; i < options.sheets.size(); i = next++) {
            const QString& sheet = options.sheets[i];
            image_library_said.clear();
            const int encoder_threads
                = static_cast<int>(std::max<qsizetype>(1, cores / std::min(workers, options.sheets.size() - i)));
            try {
                const QString line = sprite::convert_sheet(sheet, options, encoder_threads);
                const std::lock_guard lock(output_lock);
                if (!options.quiet)
                    print(stdout, line + u'\n');
                // Decoded all the same, but the reader had to make up for missing data.
                if (!image_library_said.isEmpty())
                    print(error_stream,
                        QStringLiteral("sprite-strip: warning: %1: the image data is incomplete or damaged [%2]\n")
                            .arg(sheet, image_library_said.join(QStringLiteral("; "))));
            } catch (const std::exception& e) {
                any_failed = true;
                const std::lock_guard lock(output_lock);
                print(error_stream,
                    QStringLiteral("sprite-strip: cannot convert %1: %2\n")
                        .arg(sheet, sprite::describe_failure(e, sheet, image_library_said)));
            }
        }
    };
    std::vector<std::jthread> pool;
    for (qsizetype i = 1; i < workers; ++i)
        pool.emplace_back(work);
    work();
    pool.clear();
    return any_failed ? 1 : 0;
}
