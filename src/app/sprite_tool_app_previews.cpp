// The main window as the previews' host: opening, cascading and ending them,
// and what they ask of it.

#include "sprite_tool_app.h"

#include "platform/window_geometry.h"
#include "preview/preview_window.h"
#include "root_window.h"

#include <QList>
#include <QPoint>

namespace sprite {

void SpriteToolApp::open_preview_window(ConvertedSheet sheet)
{
    auto* window = new PreviewWindow(root, *this, std::move(sheet));
    cascade(*window);
    window->show();
}

void SpriteToolApp::cascade(QWidget& window)
{
    QList<QPoint> taken;
    for (const PreviewWindow* other : root->findChildren<PreviewWindow*>(Qt::FindDirectChildrenOnly))
        if (other != &window && other->isVisible())
            taken.append(other->frameGeometry().topLeft());
    if (taken.isEmpty())
        return; // the first goes where it always went
    // Where the window system would put a window without a stored position
    // is not known before it shows; such a one is centred on the main
    // window, then moved clear of the others.
    QPoint wanted = window.pos();
    if (!window.testAttribute(Qt::WA_Moved))
        wanted = root->frameGeometry().center() - QPoint(window.width() / 2, window.height() / 2);
    window.move(cascaded_position(wanted, taken, title_bar_height(*root)));
}

void SpriteToolApp::destroy_previews()
{
    // Deleted outright: quitting would otherwise close them one by one,
    // running their close actions. About windows have none and close with the program.
    qDeleteAll(root->findChildren<PreviewWindow*>(Qt::FindDirectChildrenOnly));
}

QString SpriteToolApp::preview_geometry()
{
    return settings_.geometry("preview_geometry").value_or(QString());
}

void SpriteToolApp::record_preview_geometry(QWidget& window)
{
    settings_.store_geometry("preview_geometry", geometry_text(window));
}

bool SpriteToolApp::trim_padding()
{
    return main_settings_.trim_padding();
}

const SheetConverter& SpriteToolApp::converter()
{
    return converter_;
}

} // namespace sprite
