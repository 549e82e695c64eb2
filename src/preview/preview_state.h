#pragma once

#include "conversion/strip_origin.h"
#include "image/file_stamp.h"

#include <QImage>

#include <optional>

namespace sprite {

// A preview window's own record of the conversion it shows, replaced whole by
// each successful re-conversion; only PreviewWindow writes it. The window's
// parts keep the rest of its state: the transparency selection in
// TransparencyControls (TransparencyState), the frames and playback in
// AnimationPlayer (PlayerState), the display's fit in StripDisplay.
struct PreviewState {
    QImage current_img; // the strip shown and saved
    StripOrigin origin; // the sheet behind the strip, which the eyedropper samples
    std::optional<FileStamp> sheet_stamp; // the file as it was when the sheet was read
};

} // namespace sprite
