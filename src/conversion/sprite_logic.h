#pragma once

#include "image/file_stamp.h"
#include "image/frame_list.h"
#include "nearest_resize.h"
#include "strip_origin.h"
#include "transparency_settings.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace sprite {

class JobMonitor;

// How the frames are processed after the cut, in this order: transparency,
// the unified trim, the resize. The defaults leave the cut frames as they are.
struct ProcessOptions {
    TransparencySettings transparency_settings;
    bool trim_padding = false;
    std::optional<QSize> resize_target; // each side at least 1; the aspect ratio is not kept
    ResizeFilter resize_filter = ResizeFilter::lanczos;
    // Where the grid's cells lie (GridLayout): a margin before the first
    // cell and a gap between cells; none by default.
    QPoint offset;
    QSize spacing{0, 0};
};

struct ProcessResult {
    QImage strip_img; // always QImage::Format_ARGB32
    int count = 0;
    FrameList frames; // exactly the frames the strip was assembled from
    StripOrigin origin; // traces strip pixels back to the sheet
    std::optional<FileStamp> source_stamp; // the sheet file as it was when read; none for a sheet in memory
};

// The UI-free conversion core: stateless operations on images. Failures are
// thrown (InputError for the user's mistakes, ConversionError otherwise),
// never caught here.
class SpriteLogic {
public:
    SpriteLogic() = delete;

    // Cuts the sheet at file_path into rows x cols frames in reading order,
    // processes them as `options` say and lays them out as one row. A
    // monitor, from another thread, follows the stages and may stop the
    // conversion (JobCancelled).
    static ProcessResult process_image(const QString& file_path, int rows, int cols, const ProcessOptions& options = {},
        JobMonitor* monitor = nullptr);

    // process_image on a sheet already decoded (any QImage format), with the
    // same checks of the parameters and the memory limit.
    static ProcessResult process_sheet(
        const QImage& sheet, int rows, int cols, const ProcessOptions& options = {}, JobMonitor* monitor = nullptr);

    // The frames process_sheet lays out, in order, all of one size, with its
    // checks; frames may still be views of `sheet`'s pixels, in its format.
    static FrameList prepare_frames(
        const QImage& sheet, int rows, int cols, const ProcessOptions& options = {}, StripOrigin* origin = nullptr);

    // prepare_frames on the sheet at file_path, with process_image's checks
    // before decoding.
    // `origin`, when given, receives where the frames came from.
    static FrameList prepare_frames(const QString& file_path, int rows, int cols, const ProcessOptions& options = {},
        StripOrigin* origin = nullptr);

    // The frames side by side in one 8-bit RGBA image.
    static QImage lay_out_strip(const FrameList& frames);

    // Mode "none" hands back the given frames untouched; any other mode
    // works on 8-bit RGBA copies.
    static FrameList apply_transparency(const FrameList& frames, const TransparencySettings& settings);

    // The limit a process starts with, in MiB.
    static constexpr qint64 kDefaultMemoryLimitMib = 4096;
    // The most memory one conversion may plan to hold. A conversion whose
    // sheet, frames and strip would need more is refused before the sheet is
    // decoded (InputError, over_memory_limit). 4 GiB unless set.
    static void set_memory_limit(qint64 bytes);
    static qint64 memory_limit();
    // What a conversion of a sheet of `sheet` pixels of `bytes_per_pixel`
    // plans to hold: the sheet, the frames' copies and the strip.
    static qint64 planned_bytes(QSize sheet, int bytes_per_pixel, int rows, int cols, const ProcessOptions& options);
    // Throws InputError (over_memory_limit) naming the figure when `bytes`
    // are more than the limit.
    static void check_memory(qint64 bytes);

    // Crops every frame to the union of all frames' content boxes, so the
    // animation does not jitter. Without any content the list comes back as is.
    static FrameList trim_frames_unified(const FrameList& frames);

private:
    struct Prepared;
    // With `strip_follows`, the transparency may be left to strip_of.
    static Prepared prepare(const QImage& sheet, int rows, int cols, const ProcessOptions& options,
        JobMonitor* monitor = nullptr, bool strip_follows = false);
    static ProcessResult strip_of(Prepared prepared, JobMonitor* monitor = nullptr);
};

} // namespace sprite
