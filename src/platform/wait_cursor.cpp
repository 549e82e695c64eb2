/*
 * Pushes the busy cursor on Qt's override stack and pops it at destruction, so nested holders
 * unwind in order.
 */
#include "wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace sprite {

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace sprite
