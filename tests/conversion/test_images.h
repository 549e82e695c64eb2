#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>

namespace sprite::test {

// A temporary folder for sheets written by a test; removed with it.
class SheetFolder {
public:
    QString write(const QString& name, const QImage& image) const;
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

QImage filled(QSize size, QColor colour, QImage::Format format = QImage::Format_ARGB32);

// An 8-bit palette image whose pixels are the given indices, row by row.
QImage indexed(QSize size, const QList<QRgb>& table, std::initializer_list<int> indices = {});

} // namespace sprite::test
