#include "qt_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace sprite {

QString QtDialogs::open_image_file(QWidget* parent)
{
    return QFileDialog::getOpenFileName(
        parent, {}, {}, QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp);;All Files (*)"));
}

void QtDialogs::show_warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text);
}

void QtDialogs::show_error(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::critical(parent, title, text);
}

} // namespace sprite
