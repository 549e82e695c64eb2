// The desktop program: start-up and the event loop.

#include "app/root_window.h"
#include "app/sprite_tool_app.h"
#include "platform/dpi_awareness.h"
#include "platform/error_log.h"
#include "platform/qt_dialogs.h"

#include <QApplication>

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
    sprite::ErrorLog::install(QStringLiteral("error.log"));
    sprite::declare_dpi_awareness();
    QApplication application(argc, argv);
    // One look on every desktop: the colours the windows set are drawn as set.
    QApplication::setStyle(QStringLiteral("Fusion"));
    const bool dnd_available = drop_support_available();

    sprite::RootWindow root;
    sprite::QtDialogs dialogs;
    sprite::SpriteToolApp app(&root, dialogs, dnd_available);
    root.show();
    application.exec();
    return 0;
}
