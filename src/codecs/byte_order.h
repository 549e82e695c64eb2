#pragma once

#include <QByteArray>

namespace sprite {

// `size` bytes of `bytes` from `at`, least significant first (BMP's, WebP's).
inline quint32 little_endian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

} // namespace sprite
