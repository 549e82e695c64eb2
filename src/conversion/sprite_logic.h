#pragma once

#include "frame_list.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace sprite {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Selects a transparency mode; a missing entry takes its default
// ("none", black). Mode texts are compared exactly.
struct TransparencySettings {
    std::optional<std::string> mode;
    std::optional<Rgb> color;
};

struct ProcessResult {
    QImage strip_img; // always QImage::Format_ARGB32
    int count = 0;
    FrameList frames; // exactly the frames the strip was assembled from
};

// The UI-free conversion core: stateless operations on images. Failures are
// thrown (InputError for the user's mistakes, ConversionError otherwise),
// never caught here.
class SpriteLogic {
public:
    SpriteLogic() = delete;

    // Cuts the sheet at file_path into rows x cols frames in reading order,
    // then applies transparency, the unified trim and the resize, in that
    // order, and lays the frames out as one row.
    static ProcessResult process_image(const QString& file_path, int rows, int cols,
        std::optional<QSize> resize_target = std::nullopt, bool trim_padding = false,
        const std::optional<TransparencySettings>& transparency_settings = std::nullopt);

    // process_image on a sheet already decoded (any QImage format).
    static ProcessResult process_sheet(const QImage& sheet, int rows, int cols,
        std::optional<QSize> resize_target = std::nullopt, bool trim_padding = false,
        const std::optional<TransparencySettings>& transparency_settings = std::nullopt);

    // The frames process_sheet lays out, in order, all of one size; frames
    // may still be views of `sheet`'s pixels, in its format.
    static FrameList prepare_frames(const QImage& sheet, int rows, int cols,
        std::optional<QSize> resize_target = std::nullopt, bool trim_padding = false,
        const std::optional<TransparencySettings>& transparency_settings = std::nullopt);

    // prepare_frames on the sheet at file_path, with process_image's checks
    // before decoding.
    static FrameList prepare_frames(const QString& file_path, int rows, int cols,
        std::optional<QSize> resize_target = std::nullopt, bool trim_padding = false,
        const std::optional<TransparencySettings>& transparency_settings = std::nullopt);

    // The frames side by side in one 8-bit RGBA image.
    static QImage lay_out_strip(const FrameList& frames);

    // Mode "none" hands back the given frames untouched; any other mode
    // works on 8-bit RGBA copies.
    static FrameList apply_transparency(const FrameList& frames, const TransparencySettings& settings);

    // The most memory one conversion may plan to hold. A conversion whose
    // sheet, frames and strip would need more is refused before the sheet is
    // decoded (InputError, over_memory_limit). 4 GiB unless set.
    static void set_memory_limit(qint64 bytes);
    static qint64 memory_limit();

    // Crops every frame to the union of all frames' content boxes, so the
    // animation does not jitter. Without any content the list comes back as is.
    static FrameList trim_frames_unified(const FrameList& frames);

private:
    static ProcessResult strip_of(FrameList frames);
};

} // namespace sprite
