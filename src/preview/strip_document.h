#pragma once

#include "conversion/transparency_settings.h"
#include "converted_sheet.h"
#include "export/sheet_job.h"
#include "image/frame_timing.h"
#include "image/spare_block.h"
#include "preview_state.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>

namespace sprite {

class MonitoredJob;

// The transparency a preview converts with, as the user chose it.
struct TransparencyChoice {
    TransparencyMode trans_mode = TransparencyMode::none; // the mode selected
    Rgb trans_color; // the key colour
    bool color_selected = false; // a key colour was chosen at least once; never false again
};

// One preview's document: the conversion it shows and everything that
// decides it. It owns the conversion's frozen parameters, the transparency
// mode and key, the frame timing, the current result (strip, frames, origin)
// and the running job. The preview window, the transparency controls, the
// strip display and the animation player are views of it: they ask it to
// change and hear when it did. It knows nothing of the windows.
// The main window's trim flag is read through Host::trim_padding at each
// re-conversion, as it reads then; the document never keeps it.
class StripDocument : public QObject {
    Q_OBJECT

public:
    // What the document needs of the application that opened it.
    struct Host {
        std::function<bool()> trim_padding; // the main window's trim flag now
        std::function<SheetConverter()> converter; // what converts a sheet now
    };

    StripDocument(ConvertedSheet sheet, Host host, QObject* parent = nullptr);
    ~StripDocument() override;

    const ConversionParameters& parameters() const { return parameters_; }
    const PreviewState& state() const { return state_; }
    const FrameList& frames() const { return frames_; }
    const TransparencyChoice& transparency() const { return transparency_; }
    const FrameTiming& timing() const { return timing_; }

    // The job that writes what the document shows: its sheet, the frames
    // shown with their origin, and their timing. Saving names the outputs,
    // their format and layout.
    SheetJob sheet_job() const;

    // What a conversion uses: "color" counts as "none" until a key colour
    // has been chosen.
    TransparencySettings effective_settings() const;
    static TransparencyMode effective_mode(TransparencyMode trans_mode, bool color_selected);

    // A mode chosen, the one selected too: converts again.
    void set_mode(TransparencyMode mode);
    // A key colour chosen (black is a colour like any other): selects
    // "color" and converts again.
    void set_key(Rgb colour);
    // The eyedropper on a strip pixel: the sheet's colour there, before any
    // transparency, trim or resize changed it, becomes the key (set_key).
    // None, and nothing changes, off the frames or while the sheet is away:
    // then a sheet the budget let go is read again.
    std::optional<Rgb> pick_key(QPoint strip_pixel);
    void set_timing(FrameTiming timing);

    // Converts again, in the background, with the current choice, the
    // captured parameters and the trim flag as it reads now: from the sheet
    // decoded before while its file is unchanged on disk, else from the file.
    // A newer call replaces a running one without waiting for it. A failure
    // keeps the last good result.
    void convert_again();
    // The sheet is wanted (the eyedropper): one the budget let go is read
    // again by a conversion, unless one is running.
    void bring_back_sheet();
    // Stops the running conversion without waiting; its result is dropped.
    void stop();
    bool busy() const { return !job_.isNull(); }
    const MonitoredJob* job() const;

Q_SIGNALS:
    // A new strip, frames and origin replaced the last: once per conversion.
    void resultChanged();
    // A conversion started (replacing any running one), or the last ended.
    void busyChanged(bool busy);
    // The mode or the key changed; keyChanged comes first when a key was
    // chosen (the same colour again too).
    void transparencyChanged();
    void keyChanged();
    void timingChanged();
    void conversionFailed(const std::exception_ptr& failure);

private:
    // Puts the decoded sheet under the program's budget, or back under it.
    void keep_sheet();
    void take_result(ProcessResult result);

    // First, so that it goes last: the strips given back as the document
    // goes are the spare's to free.
    SpareBlock::Keeper spare_;
    const ConversionParameters parameters_;
    const Host host_;
    PreviewState state_;
    FrameList frames_;
    TransparencyChoice transparency_;
    FrameTiming timing_;
    QPointer<ConversionJob> job_;
};

} // namespace sprite
