// The conversion's memory: the limit it keeps to, and what a conversion plans to take.

#include "sprite_logic.h"

#include "codecs/sheet_reader.h"
#include "image/core_errors.h"

#include <atomic>

namespace sprite {
namespace {

std::atomic<qint64> g_memory_limit{SpriteLogic::kDefaultMemoryLimitMib << 20};

} // namespace

void SpriteLogic::set_memory_limit(qint64 bytes)
{
    g_memory_limit = bytes;
    set_decode_limit(bytes);
}

qint64 SpriteLogic::memory_limit()
{
    return g_memory_limit.load();
}

qint64 SpriteLogic::planned_bytes(QSize sheet, int bytes_per_pixel, int rows, int cols, const ProcessOptions& options)
{
    if (!sheet.isValid() || rows < 1 || cols < 1)
        return 0;
    const qint64 count = qint64{rows} * cols;
    const qint64 fw = sheet.width() / cols;
    const qint64 fh = sheet.height() / rows;
    const qint64 out_w = options.resize_target ? options.resize_target->width() : fw;
    const qint64 out_h = options.resize_target ? options.resize_target->height() : fh;
    // The decoded sheet, the frames' RGBA copies for transparency, the resized
    // frames with the resampler's intermediate pass, and the strip.
    qint64 bytes = qint64{sheet.width()} * sheet.height() * bytes_per_pixel;
    if (options.transparency_settings.mode != TransparencyMode::none)
        bytes += count * fw * fh * 4;
    if (options.resize_target)
        bytes += count * out_w * out_h * 4 + out_w * fh * 4 * 2;
    return bytes + count * out_w * out_h * 4;
}

void SpriteLogic::check_memory(qint64 bytes)
{
    const qint64 limit = g_memory_limit.load();
    if (bytes > limit)
        throw InputError(ErrorKind::over_memory_limit,
            QStringLiteral("the conversion would need about %1 MiB, more than the limit of %2 MiB")
                .arg(mib_needed(bytes))
                .arg(mib_allowed(limit))
                .toStdString());
}

} // namespace sprite
