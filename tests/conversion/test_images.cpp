/*
 * Saves test images into a temporary folder and builds solid or palette images in memory; a sheet
 * that can't be saved throws, so a test doesn't go on without its input.
 */
#include "test_images.h"

#include <stdexcept>

namespace sprite::test {

QString SheetFolder::write(const QString& name, const QImage& image) const
{
    const QString file = dir_.filePath(name);
    if (!image.save(file))
        throw std::runtime_error("could not write test sheet " + file.toStdString());
    return file;
}

QImage filled(QSize size, QColor colour, QImage::Format format)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

QImage indexed(QSize size, const QList<QRgb>& table, std::initializer_list<int> indices)
{
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable(table);
    // The list may be shorter than the image: pixels the loop doesn't reach keep index 0.
    image.fill(0);
    int i = 0;
    for (int index : indices) {
        image.setPixel(i % size.width(), i / size.width(), index);
        ++i;
    }
    return image;
}

} // namespace sprite::test
