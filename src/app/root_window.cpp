/*
 * Turns drag, drop and close events into calls to the callbacks set beforehand. A drag is judged
 * on entry and its files are read again at the drop, which passes them on as one text. Unset
 * callbacks are skipped, and without a drop callback no drag is accepted on entry.
 */
#include "root_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace sprite {

RootWindow::RootWindow(QWidget* parent) : QWidget(parent) { }

void RootWindow::enable_file_drops(std::function<void(const QString&)> on_drop)
{
    on_drop_ = std::move(on_drop);
    setAcceptDrops(true);
}

void RootWindow::set_drag_feedback(std::function<void(bool)> on_hover)
{
    on_hover_ = std::move(on_hover);
}

void RootWindow::set_close_action(std::function<void()> on_close)
{
    on_close_ = std::move(on_close);
}

QString RootWindow::drop_data_text(const QList<QUrl>& urls)
{
    QStringList items;
    for (const QUrl& url : urls) {
        // One URL that is not a local file voids the whole list.
        if (!url.isLocalFile())
            return {};
        const QString path = url.toLocalFile();
        items << (path.contains(u' ') ? u'{' + path + u'}' : path);
    }
    return items.join(u' ');
}

void RootWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!on_drop_ || !data->hasUrls() || drop_data_text(data->urls()).isEmpty())
        return;
    event->acceptProposedAction();
    if (on_hover_)
        on_hover_(true);
}

void RootWindow::dragLeaveEvent(QDragLeaveEvent*)
{
    if (on_hover_)
        on_hover_(false);
}

void RootWindow::dragMoveEvent(QDragMoveEvent* event)
{
    // No check is needed here: Qt sends moves only after the enter event was accepted.
    event->acceptProposedAction();
}

void RootWindow::dropEvent(QDropEvent* event)
{
    // A drop brings no leave event, so the hover feedback must end here, before any early return.
    if (on_hover_)
        on_hover_(false);
    const QString text = event->mimeData()->hasUrls() ? drop_data_text(event->mimeData()->urls()) : QString();
    if (!on_drop_ || text.isEmpty())
        return;
    event->acceptProposedAction();
    on_drop_(text);
}

void RootWindow::closeEvent(QCloseEvent* event)
{
    // Accepted before the callback runs, so the close action cannot refuse the close.
    event->accept();
    if (on_close_)
        on_close_();
}

} // namespace sprite
