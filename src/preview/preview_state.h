#pragma once

#include "conversion/strip_origin.h"
#include "image/file_stamp.h"

#include <QImage>

#include <optional>

namespace sprite {

// A preview's record of the conversion it shows, replaced whole by each
// successful re-conversion; only its StripDocument writes it. The document
// also holds the transparency mode and key, the frame timing and the
// running job; the player keeps its playback, the display its fit.
struct PreviewState {
    QImage current_img; // the strip shown and saved
    StripOrigin origin; // the sheet behind the strip, which the eyedropper samples
    std::optional<FileStamp> sheet_stamp; // the file as it was when the sheet was read
};

} // namespace sprite
