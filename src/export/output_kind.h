#pragma once

#include "conversion/strip_origin.h"
#include "image/frame_list.h"
#include "image/frame_timing.h"
#include "image/strip_layout.h"
#include "jobs/job_monitor.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <utility>
#include <vector>

namespace sprite {

// The files a conversion can write.
enum class OutputId { strip, frame_data, godot_frames, animated_png, gif };

// What a conversion's files are made from.
struct ExportSource {
    const FrameList& frames; // in order, all of one size
    const StripOrigin& origin;
    QString sheet; // the sheet's path as given: it names the frame data's animation
    FrameTiming timing;
    QByteArray strip_format = "png"; // the strip's image format
    bool dither = false; // the GIF's colours diffused when they do not fit
    int encoder_threads = 0; // 0: every core
    bool row_tags = false; // the frame data tags each row of the sheet too
    StripLayoutOptions layout; // how the strip file lays the frames out
    JobMonitor* monitor = nullptr; // when given, the encoders stop at its checkpoints
};

// One kind of output file, declared once for the command line and Save as….
struct OutputKind {
    OutputId id;
    const char* noun; // in messages: "the GIF of walk.png"
    const char* save_as_label; // Save as…'s entry; null for a file that only comes along with another
    const char* extension; // the dialog's, without the dot
    bool needs_extension; // a name with another extension is refused (a GIF is only a GIF by its name)
    // Beside the sheet ("_anim.gif"), or for a companion beside the file it comes with (".json").
    const char* default_suffix;
    OutputId comes_with; // the file it accompanies; its own id when it stands alone
    // The command line's option asking for it ("gif" for --gif), or null for
    // the file every conversion writes. One that comes with another is a
    // switch; one of its own takes a PATH, or - for the default name.
    const char* cli_option;
    // Throws ConversionError for frames of `frame` pixels the kind cannot hold,
    // before any work; null when any size will do.
    void (*check_frame_size)(QSize frame);
    // The most memory its encoding holds besides the frames, for `count`
    // frames of `frame` pixels; the strip's own is counted with the conversion.
    qint64 (*working_bytes)(qint64 count, QSize frame);
    // The file's bytes for `path`; `strip_path` is where the strip goes.
    QByteArray (*encode)(const ExportSource& source, const QString& path, const QString& strip_path);
};

// Every kind, in the order a conversion writes them: the strip first.
const std::vector<OutputKind>& output_kinds();
const OutputKind& output_kind(OutputId id);

// Save as…'s filter for `kind`: its label and its extension's pattern.
QString save_as_filter(const OutputKind& kind);
// Where `kind` goes when the user names no file: beside the sheet, or beside
// the file it comes with (`with_path`; by default where that goes itself).
QString default_output_path(const OutputKind& kind, const QString& sheet, const QString& with_path = {});
// The files Save as… writes when `kind` is chosen and named `path`: the file
// it comes with first (beside it, named after it), the file itself, then its
// companions that Save as… does not offer on their own.
std::vector<std::pair<OutputId, QString>> save_as_outputs(const OutputKind& kind, const QString& path);

} // namespace sprite
