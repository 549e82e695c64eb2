// The desktop program: start-up and the event loop.

#include "app/root_window.h"
#include "app/sprite_tool_app.h"
#include "image/image_allocation.h"
#include "jobs/job_threads.h"
#include "platform/dpi_awareness.h"
#include "platform/error_log.h"
#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

namespace {

// Qt's own file drop stands in for a drop extension; the headless platforms
// have no drag and drop.
bool drop_support_available()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("sprite-strip-gui"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SPRITE_TOOL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cuts a sprite sheet into a one-row strip, previews its animation and saves it as PNG."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("sheet"), QStringLiteral("A sheet to open: fills the path entry."), QStringLiteral("[sheet]"));
    const auto help_text = [&] {
        return parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("sprite-strip-gui"));
    };
    // --help and --version answer before the window system is asked for
    // anything, so they work without a display. Qt's own options are not
    // known yet and make this first reading fail; the ones it knows still count.
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    parser.parse(raw);
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(help_text()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("sprite-strip-gui %s\n", SPRITE_TOOL_VERSION);
        return 0;
    }

    sprite::ErrorLog::install(QStringLiteral("error.log"));
    sprite::declare_dpi_awareness();
    QApplication application(argc, argv); // takes Qt's own options out of argv
    QGuiApplication::setDesktopFileName(QStringLiteral("sprite-strip-gui"));
    // One look on every desktop: the colours the windows set are drawn as set.
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (!parser.parse(QCoreApplication::arguments()) || parser.positionalArguments().size() > 1) {
        const QString problem
            = parser.errorText().isEmpty() ? QStringLiteral("Give at most one sheet.") : parser.errorText();
        std::fprintf(stderr, "%s\n%s", qPrintable(problem), qPrintable(help_text()));
        return 2;
    }
    const bool dnd_available = drop_support_available();
    // The program lives long and converts again and again: measured here, a
    // re-key took 0.25 to 2 s with huge pages and a steady 0.35 s without.
    // (Where fresh memory faults slowly, a preview keeps a spare block.)
    sprite::set_huge_pages(false);

    {
        sprite::RootWindow root;
        sprite::QtDialogs dialogs;
        sprite::SpriteToolApp app(&root, dialogs, dnd_available);
        if (!parser.positionalArguments().isEmpty())
            app.set_sheet_path(parser.positionalArguments().constFirst());
        root.show();
        application.exec();
    }
    // The windows' jobs were told to stop as the windows went; none outlives main.
    sprite::JobThreads::wait_for_all();
    return 0;
}
