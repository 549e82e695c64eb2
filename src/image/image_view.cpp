/*
 * Cuts a rectangle out of an image by pointing into the owner's pixels where their format and
 * alignment allow it, and by copying them where not.
 */
#include "image_view.h"

#include <cstdint>

namespace sprite {

QImage view_of(const QImage& owner, const QRect& rect)
{
    if (rect == owner.rect())
        return owner;
    const int depth = owner.depth();
    if (depth < 8 || owner.colorCount() > 0 || !owner.rect().contains(rect))
        return owner.copy(rect);
    const uchar* first = owner.constBits() + rect.y() * owner.bytesPerLine() + rect.x() * (depth / 8);
    // Qt wants every scanline of a foreign buffer 32-bit aligned.
    if (reinterpret_cast<std::uintptr_t>(first) % 4 != 0 || owner.bytesPerLine() % 4 != 0)
        return owner.copy(rect);
    // A heap-held handle sharing the owner's pixels, so they outlive the owner until Qt runs the
    // cleanup.
    auto* keep_alive = new QImage(owner);
    return QImage(
        first, rect.width(), rect.height(), owner.bytesPerLine(), owner.format(),
        [](void* held) { delete static_cast<QImage*>(held); }, keep_alive);
}

} // namespace sprite
