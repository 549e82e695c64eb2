// sprite-strip's stderr: the image library's noise kept apart from its own lines.

#include "library_noise_filter.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sprite {
namespace {

std::FILE* g_error_stream = stderr;
thread_local QStringList t_image_library_said;
QtMessageHandler g_next_handler = nullptr;

#if defined(Q_OS_UNIX) && !defined(SPRITE_ADDRESS_SANITIZER)
constexpr bool kFilters = true;
#else
constexpr bool kFilters = false;
#endif

void keep_image_library_messages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool image_library = (context.category && qstrncmp(context.category, "qt.gui.imageio", 14) == 0)
        || message.startsWith(QLatin1String("libpng"));
    if (image_library && type != QtFatalMsg) {
        t_image_library_said << message.trimmed();
        return;
    }
#if defined(Q_OS_UNIX)
    // The process ends right after: no relay is left to carry the message.
    if (type == QtFatalMsg && g_error_stream != stderr)
        dup2(fileno(g_error_stream), STDERR_FILENO);
#endif
    if (g_next_handler)
        g_next_handler(type, context, message);
}

#if defined(Q_OS_UNIX)
// A pipe whose ends are not inherited by programs started meanwhile.
bool close_on_exec_pipe(int ends[2])
{
#if defined(__linux__)
    return pipe2(ends, O_CLOEXEC) == 0;
#else // macOS and the BSDs without pipe2
    if (pipe(ends) != 0)
        return false;
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}
#endif

} // namespace

std::FILE* error_stream()
{
    return g_error_stream;
}

void capture_image_library_messages()
{
    g_next_handler = qInstallMessageHandler(keep_image_library_messages);
}

QStringList& image_library_messages()
{
    return t_image_library_said;
}

LibraryNoiseFilter::LibraryNoiseFilter()
{
#if defined(Q_OS_UNIX)
    if (!kFilters)
        return;
    int ends[2];
    real_ = dup(STDERR_FILENO);
    if (real_ < 0)
        return;
    std::FILE* direct = fdopen(dup(real_), "w");
    if (!direct || !close_on_exec_pipe(ends)) {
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
    g_error_stream = direct;
    reader_ = std::thread([this, in = ends[0]] { forward(in); });
#endif
}

LibraryNoiseFilter::~LibraryNoiseFilter()
{
#if defined(Q_OS_UNIX)
    if (reader_.joinable()) {
        std::fflush(stderr);
        dup2(real_, STDERR_FILENO); // the pipe's last writer goes: the reader ends
        reader_.join();
        std::fclose(g_error_stream);
        g_error_stream = stderr;
    }
    if (real_ >= 0)
        close(real_);
#endif
}

void LibraryNoiseFilter::pass_on(const std::string& line) const
{
#if defined(Q_OS_UNIX)
    // libpng writes a message and its line end apart, so two threads'
    // messages can share a line; blank lines are such leftovers.
    if (line.empty() || line == "\n" || line.rfind("libpng ", 0) == 0)
        return;
    [[maybe_unused]] const auto written = write(real_, line.data(), line.size());
#else
    Q_UNUSED(line);
#endif
}

void LibraryNoiseFilter::forward(int in) const
{
#if defined(Q_OS_UNIX)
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
#else
    Q_UNUSED(in);
#endif
}

} // namespace sprite
