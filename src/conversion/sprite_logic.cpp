// The conversion pipeline: read, cut, transparency, unified trim, resize, and the strip.

#include "sprite_logic.h"

#include "codecs/png_encoder.h"
#include "codecs/sheet_reader.h"
#include "content_box.h"
#include "conversion_stage.h"
#include "grid_layout.h"
#include "image/core_errors.h"
#include "image/image_allocation.h"
#include "image/image_view.h"
#include "jobs/job_monitor.h"
#include "lanczos_resampler.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace sprite {
namespace {

FrameList cut_frames(const QImage& sheet, const GridLayout& grid, JobMonitor* monitor)
{
    const QSize cell = grid.cell(sheet.size());
    if (cell.isEmpty()) {
        if (grid.offset.isNull() && grid.spacing.isNull())
            throw InputError(ErrorKind::grid_finer_than_sheet);
        throw InputError(ErrorKind::no_whole_cell,
            QStringLiteral(
                "the offset %1,%2 and spacing %3,%4 leave no whole cell of a %5 x %6 grid on the %7x%8 sheet")
                .arg(grid.offset.x())
                .arg(grid.offset.y())
                .arg(grid.spacing.width())
                .arg(grid.spacing.height())
                .arg(grid.rows)
                .arg(grid.cols)
                .arg(sheet.width())
                .arg(sheet.height())
                .toStdString());
    }
    const int count = grid.rows * grid.cols;
    FrameList frames;
    frames.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        checkpoint(monitor, conversion_stage::cutting, i, count);
        QImage frame = view_of(sheet, grid.cell_rect(i, cell));
        if (frame.isNull())
            throw ConversionError("not enough memory to cut the frames", ErrorKind::out_of_memory);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The pixel's alpha times `level` / 255, rounded to the nearest (halves down).
QRgb scaled_alpha(QRgb p, int level)
{
    return QRgb((qAlpha(p) * level + 127) / 255);
}

// 8-bit RGBA copies of the frames with `op` applied to every pixel, in one
// pass, in one block of memory.
template <typename PixelOp> FrameList map_pixels(const FrameList& frames, PixelOp op, JobMonitor* monitor)
{
    if (frames.empty())
        return {};
    FrameList out = allocate_frames(static_cast<int>(frames.size()), frames.front().size(), QImage::Format_ARGB32);
    if (out.size() != frames.size())
        throw ConversionError("not enough memory for the transparency step", ErrorKind::out_of_memory);
    for (size_t i = 0; i < frames.size(); ++i) {
        checkpoint(monitor, conversion_stage::transparency, qint64(i), qint64(frames.size()));
        if (frames[i].size() != out[i].size())
            throw ConversionError("the frames differ in size");
        const QImage in = frames[i].convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < in.height(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
            auto* dst = reinterpret_cast<QRgb*>(out[i].scanLine(y));
            for (int x = 0; x < in.width(); ++x)
                dst[x] = op(src[x]);
        }
    }
    return out;
}

// Frames may still be views of the decoded sheet. Those in the strip's
// format become views of the strip; the others get pixels of their own, in
// one block. Either way the sheet is released.
// The strip's frames as views of its pixels, one per frame of `frames`.
FrameList views_of_strip(const QImage& strip, const FrameList& frames)
{
    const int fw = frames.front().width();
    const int fh = frames.front().height();
    FrameList views;
    views.reserve(frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        views.push_back(view_of(strip, QRect(static_cast<int>(i) * fw, 0, fw, fh)));
    return views;
}

void release_sheet(FrameList& frames, const QImage& strip)
{
    const int fw = frames.front().width();
    const int fh = frames.front().height();
    const QImage::Format format = frames.front().format();
    if (format == QImage::Format_ARGB32) {
        frames = views_of_strip(strip, frames);
        return;
    }
    if (frames.front().colorCount() > 0)
        return; // never views: see view_of
    FrameList own = allocate_frames(static_cast<int>(frames.size()), frames.front().size(), format);
    if (own.size() != frames.size())
        throw ConversionError("not enough memory for the frames", ErrorKind::out_of_memory);
    const size_t row_bytes = static_cast<size_t>(fw) * frames.front().depth() / 8;
    for (size_t i = 0; i < frames.size(); ++i)
        for (int y = 0; y < fh; ++y)
            std::memcpy(own[i].scanLine(y), frames[i].constScanLine(y), row_bytes);
    frames = std::move(own);
}

// Copies the frames side by side into a new strip, through `op` on every
// pixel when there is one.
template <typename PixelOp = std::nullptr_t>
QImage assemble_strip(const FrameList& frames, JobMonitor* monitor = nullptr, PixelOp op = nullptr)
{
    const int fw = frames.front().width();
    const int fh = frames.front().height();
    const qint64 width = static_cast<qint64>(fw) * static_cast<qint64>(frames.size());
    QImage strip;
    if (width <= std::numeric_limits<int>::max())
        strip = allocate_image(QSize(static_cast<int>(width), fh), QImage::Format_ARGB32);
    if (strip.isNull())
        throw ConversionError(
            QStringLiteral("the strip of %1 x %2 pixels is too large").arg(width).arg(fh).toStdString(),
            ErrorKind::strip_too_large);
    const size_t row_bytes = static_cast<size_t>(fw) * 4;
    for (size_t i = 0; i < frames.size(); ++i) {
        checkpoint(monitor, conversion_stage::strip, qint64(i), qint64(frames.size()));
        const QImage rgba = frames[i].convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < fh; ++y) {
            uchar* to = strip.scanLine(y) + i * row_bytes;
            if constexpr (std::is_same_v<PixelOp, std::nullptr_t>) {
                std::memcpy(to, rgba.constScanLine(y), row_bytes);
            } else {
                const auto* src = reinterpret_cast<const QRgb*>(rgba.constScanLine(y));
                auto* dst = reinterpret_cast<QRgb*>(to);
                for (int x = 0; x < fw; ++x)
                    dst[x] = op(src[x]);
            }
        }
    }
    return strip;
}

void check_parameters(int rows, int cols, std::optional<QSize> resize_target)
{
    if (rows < 1 || cols < 1)
        throw InputError(ErrorKind::grid_not_positive);
    if (resize_target && (resize_target->width() < 1 || resize_target->height() < 1))
        throw InputError(ErrorKind::resize_not_positive);
}

// The union of all frames' content boxes; none when no frame has content.
std::optional<QRect> unified_box(const FrameList& frames, JobMonitor* monitor = nullptr)
{
    std::optional<QRect> box;
    for (size_t i = 0; i < frames.size(); ++i) {
        checkpoint(monitor, conversion_stage::trimming, qint64(i), qint64(frames.size()));
        if (const std::optional<QRect> own = content_box(frames[i]))
            box = box ? box->united(*own) : *own;
    }
    return box;
}

// Calls `use` with the pixel operation of the settings' mode; none is the
// identity.
template <typename Use> auto with_transparency_op(const TransparencySettings& settings, Use use)
{
    const Rgb key = settings.color;
    const QRgb key_rgb = qRgb(key.red, key.green, key.blue) & RGB_MASK;
    switch (settings.mode) {
    case TransparencyMode::none:
        break;
    case TransparencyMode::color:
        return use([key_rgb](QRgb p) { return (p & RGB_MASK) == key_rgb ? qRgba(255, 255, 255, 0) : p; });
    // The alpha a pixel has is scaled by its luma (or 255 - luma), rounded:
    // an opaque pixel's alpha becomes the luma itself, and a pixel that is
    // transparent already stays so, whatever colour it hides.
    case TransparencyMode::darkness:
        return use([](QRgb p) { return (p & RGB_MASK) | scaled_alpha(p, luma(p)) << 24; });
    case TransparencyMode::brightness:
        return use([](QRgb p) { return (p & RGB_MASK) | scaled_alpha(p, 255 - luma(p)) << 24; });
    }
    return use([](QRgb p) { return p; });
}

// 8-bit RGBA copies with the transparency applied; mode none hands the
// frames back.
FrameList transparent_frames(const FrameList& frames, const TransparencySettings& settings, JobMonitor* monitor)
{
    if (settings.mode == TransparencyMode::none)
        return frames;
    return with_transparency_op(settings, [&](auto op) { return map_pixels(frames, op, monitor); });
}

FrameList crop_all(const FrameList& frames, const QRect& box)
{
    FrameList result;
    result.reserve(frames.size());
    for (const QImage& frame : frames)
        result.push_back(view_of(frame, box));
    return result;
}

// Refuses a conversion of a `sheet` of that size that would need more
// memory than the limit, or a strip no writer takes. A size that is not
// known is left to the reader's own error.
void check_budget(QSize sheet, int bytes_per_pixel, int rows, int cols, const ProcessOptions& options)
{
    const std::optional<QSize>& resize_target = options.resize_target;
    if (!sheet.isValid() || sheet.width() < cols || sheet.height() < rows)
        return;
    const qint64 count = qint64{rows} * cols;
    const qint64 fw = sheet.width() / cols;
    const qint64 fh = sheet.height() / rows;
    const qint64 out_w = resize_target ? resize_target->width() : fw;
    const qint64 out_h = resize_target ? resize_target->height() : fh;
    const auto refuse = [](ErrorKind kind, const QString& detail) { throw InputError(kind, detail.toStdString()); };
    if (count * out_w > PngEncoder::kLargestSide || out_h > PngEncoder::kLargestSide)
        refuse(ErrorKind::strip_too_large,
            QStringLiteral("the strip would be %1 x %2 pixels, larger than an image file can hold (%3 a side)")
                .arg(count * out_w)
                .arg(out_h)
                .arg(PngEncoder::kLargestSide));
    SpriteLogic::check_memory(SpriteLogic::planned_bytes(sheet, bytes_per_pixel, rows, cols, options));
}

// The decoded sheet at file_path, after the checks that need no decoding.
// The budget is checked from the header first, so that nothing is decoded or
// allocated; then on the decoded sheet, as some readers decode more than
// their header declares (a GIF's screen around a small first image).
QImage read_checked(const QString& file_path, int rows, int cols, const ProcessOptions& options,
    JobMonitor* monitor = nullptr, SheetNotes* notes = nullptr)
{
    check_parameters(rows, cols, options.resize_target);
    int bytes_per_pixel = 4;
    const QSize declared = declared_sheet_size(file_path, &bytes_per_pixel);
    check_budget(declared, bytes_per_pixel, rows, cols, options);
    QImage sheet = read_sheet(file_path, monitor, notes);
    if (sheet.size() != declared)
        check_budget(sheet.size(), std::max(1, sheet.depth() / 8), rows, cols, options);
    return sheet;
}

} // namespace

struct SpriteLogic::Prepared {
    FrameList frames;
    StripOrigin origin;
    // Transparency still to apply, as the strip is laid out: then the frames
    // need no keyed copies of their own.
    std::optional<TransparencySettings> key_in_strip;
};

ProcessResult SpriteLogic::process_image(
    const QString& file_path, int rows, int cols, const ProcessOptions& options, JobMonitor* monitor)
{
    // Taken before the read: a file replaced meanwhile then counts as changed.
    const std::optional<FileStamp> stamp = FileStamp::of(file_path);
    SheetNotes notes;
    ProcessResult result = strip_of(
        prepare(read_checked(file_path, rows, cols, options, monitor, &notes), rows, cols, options, monitor, true),
        monitor);
    result.source_stamp = stamp;
    result.origin.set_notes(std::move(notes));
    return result;
}

ProcessResult SpriteLogic::process_sheet(
    const QImage& sheet, int rows, int cols, const ProcessOptions& options, JobMonitor* monitor)
{
    check_parameters(rows, cols, options.resize_target);
    check_budget(sheet.size(), std::max(1, sheet.depth() / 8), rows, cols, options);
    return strip_of(prepare(sheet, rows, cols, options, monitor, true), monitor);
}

FrameList SpriteLogic::prepare_frames(
    const QString& file_path, int rows, int cols, const ProcessOptions& options, StripOrigin* origin)
{
    SheetNotes notes;
    FrameList frames
        = prepare_frames(read_checked(file_path, rows, cols, options, nullptr, &notes), rows, cols, options, origin);
    if (origin)
        origin->set_notes(std::move(notes));
    return frames;
}

FrameList SpriteLogic::prepare_frames(
    const QImage& sheet, int rows, int cols, const ProcessOptions& options, StripOrigin* origin)
{
    check_parameters(rows, cols, options.resize_target);
    check_budget(sheet.size(), std::max(1, sheet.depth() / 8), rows, cols, options);
    Prepared prepared = prepare(sheet, rows, cols, options);
    if (origin) {
        *origin = std::move(prepared.origin);
        origin->release_sheet(); // the geometry is wanted, not the sheet's memory
    }
    return std::move(prepared.frames);
}

QImage SpriteLogic::lay_out_strip(const FrameList& frames)
{
    if (frames.empty())
        throw InputError(ErrorKind::no_frames);
    return assemble_strip(frames);
}

ProcessResult SpriteLogic::strip_of(Prepared prepared, JobMonitor* monitor)
{
    ProcessResult result;
    FrameList& frames = prepared.frames;
    if (prepared.key_in_strip) {
        result.strip_img = with_transparency_op(
            *prepared.key_in_strip, [&](auto op) { return assemble_strip(frames, monitor, op); });
        frames = views_of_strip(result.strip_img, frames);
    } else {
        result.strip_img = assemble_strip(frames, monitor);
        release_sheet(frames, result.strip_img);
    }
    result.count = static_cast<int>(frames.size());
    result.frames = std::move(frames);
    result.origin = std::move(prepared.origin);
    return result;
}

SpriteLogic::Prepared SpriteLogic::prepare(
    const QImage& sheet, int rows, int cols, const ProcessOptions& options, JobMonitor* monitor, bool strip_follows)
{
    check_parameters(rows, cols, options.resize_target);
    const GridLayout grid{rows, cols, options.offset, options.spacing};
    FrameList frames = cut_frames(sheet, grid, monitor);
    if (frames.empty())
        throw InputError(ErrorKind::no_frames);
    const QSize cell = frames.front().size();
    // Without a trim or resize after it, the transparency goes straight into
    // the strip: half the memory and one pass fewer over the pixels.
    std::optional<TransparencySettings> key_in_strip;
    if (strip_follows && !options.trim_padding && !options.resize_target
        && options.transparency_settings.mode != TransparencyMode::none)
        key_in_strip = options.transparency_settings;
    else
        frames = transparent_frames(frames, options.transparency_settings, monitor);
    QRect box(QPoint(0, 0), cell);
    if (options.trim_padding)
        if (const std::optional<QRect> content = unified_box(frames, monitor)) {
            box = *content;
            frames = crop_all(frames, box);
        }
    if (options.resize_target) {
        const QSize to = *options.resize_target;
        const bool nearest = options.resize_filter == ResizeFilter::nearest;
        // The weights are worked out once for all frames, and only for Lanczos.
        const std::optional<LanczosResampler> resampler
            = nearest ? std::nullopt : std::optional<LanczosResampler>(std::in_place, frames.front().size(), to);
        for (size_t i = 0; i < frames.size(); ++i) {
            checkpoint(monitor, conversion_stage::resizing, qint64(i), qint64(frames.size()));
            frames[i] = nearest ? nearest_resized(frames[i], to) : resampler->resize(frames[i]);
        }
    }
    StripOrigin origin(sheet, rows, cols, cell, box, frames.front().size(), options.offset, options.spacing);
    return {std::move(frames), std::move(origin), key_in_strip};
}

FrameList SpriteLogic::apply_transparency(const FrameList& frames, const TransparencySettings& settings)
{
    return transparent_frames(frames, settings, nullptr);
}

FrameList SpriteLogic::trim_frames_unified(const FrameList& frames)
{
    const std::optional<QRect> box = unified_box(frames);
    return box ? crop_all(frames, *box) : frames;
}

} // namespace sprite
