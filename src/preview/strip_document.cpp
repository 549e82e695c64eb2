// A preview's document: its conversion, transparency, timing, result and running job.

#include "strip_document.h"

#include "sheet_budget.h"

#include "image/image_allocation.h"

#include <memory>

namespace sprite {

StripDocument::StripDocument(ConvertedSheet sheet, Host host, QObject* parent)
    : QObject(parent), parameters_(std::move(sheet.parameters)), host_(std::move(host))
{
    state_.current_img = std::move(sheet.result.strip_img);
    state_.origin = std::move(sheet.result.origin);
    state_.sheet_stamp = sheet.result.source_stamp;
    frames_ = std::move(sheet.result.frames);
    keep_sheet();
    // The next re-key's strip is this one's size: its memory is made ready
    // while this one is looked at.
    prepare_spare_image(state_.current_img.size(), state_.current_img.format());
}

StripDocument::~StripDocument()
{
    stop();
    SheetBudget::instance().release(this);
}

TransparencyMode StripDocument::effective_mode(TransparencyMode trans_mode, bool color_selected)
{
    return trans_mode == TransparencyMode::color && !color_selected ? TransparencyMode::none : trans_mode;
}

SheetJob StripDocument::sheet_job() const
{
    return {.sheet = parameters_.original_path, .cut = CutSheet{frames_, state_.origin}, .timing = timing_};
}

TransparencySettings StripDocument::effective_settings() const
{
    return {effective_mode(transparency_.trans_mode, transparency_.color_selected), transparency_.trans_color};
}

void StripDocument::set_mode(TransparencyMode mode)
{
    transparency_.trans_mode = mode;
    Q_EMIT transparencyChanged();
    convert_again();
}

void StripDocument::set_key(Rgb colour)
{
    transparency_.trans_color = colour;
    transparency_.color_selected = true;
    transparency_.trans_mode = TransparencyMode::color;
    Q_EMIT keyChanged();
    Q_EMIT transparencyChanged();
    convert_again();
}

std::optional<Rgb> StripDocument::pick_key(QPoint strip_pixel)
{
    if (!state_.origin.has_sheet()) {
        bring_back_sheet();
        return std::nullopt;
    }
    const std::optional<Rgb> colour = state_.origin.sheet_colour(strip_pixel);
    if (colour)
        set_key(*colour);
    return colour;
}

void StripDocument::set_timing(FrameTiming timing)
{
    if (timing == timing_)
        return;
    timing_ = timing;
    Q_EMIT timingChanged();
}

const MonitoredJob* StripDocument::job() const
{
    return job_.data();
}

void StripDocument::keep_sheet()
{
    const QImage& sheet = state_.origin.sheet();
    if (sheet.isNull())
        return;
    SheetBudget::instance().hold(this, sheet.sizeInBytes(), [this] { state_.origin.release_sheet(); });
}

void StripDocument::bring_back_sheet()
{
    if (state_.origin.has_sheet()) {
        SheetBudget::instance().touch(this);
        return;
    }
    // A conversion from the file brings the sheet back with a strip made
    // from it, so that what is sampled is what is shown.
    if (!busy())
        convert_again();
}

void StripDocument::stop()
{
    if (!job_)
        return;
    // The job may share the sheet: it stays counted until the job's thread
    // returns, since only then is its memory given back.
    if (state_.origin.has_sheet()) {
        auto holder = std::make_shared<char>();
        SheetBudget::instance().hold(holder.get(), state_.origin.sheet().sizeInBytes(), nullptr);
        job_->on_work_ended([holder] { SheetBudget::instance().release(holder.get()); });
    }
    delete job_; // told to stop; its end is not delivered
}

void StripDocument::convert_again()
{
    delete job_; // the newest settings win; the older job stops at its next frame
    const ProcessOptions options{.transparency_settings = effective_settings(),
        .trim_padding = host_.trim_padding(),
        .resize_target = parameters_.resize_target};
    // The sheet decoded before serves while its file is as it was then; a
    // file changed on disk is read again.
    const std::optional<FileStamp> now = FileStamp::of(parameters_.original_path);
    QImage sheet;
    if (state_.origin.has_sheet() && now && now == state_.sheet_stamp) {
        sheet = state_.origin.sheet();
        SheetBudget::instance().touch(this);
    }
    const bool from_memory = !sheet.isNull();
    // A sheet in memory was read from its file before: what that read found stays.
    SheetNotes notes = from_memory ? state_.origin.notes() : SheetNotes();
    job_ = new ConversionJob(
        this,
        [convert = host_.converter(), parameters = parameters_, options, sheet = std::move(sheet)](
            JobMonitor& monitor) { return convert(parameters, options, sheet, monitor); },
        [this, from_memory, now, notes = std::move(notes)](JobOutcome outcome) {
            job_ = nullptr;
            Q_EMIT busyChanged(false);
            if (outcome.cancelled)
                return;
            if (outcome.failure) {
                Q_EMIT conversionFailed(outcome.failure);
                return;
            }
            if (from_memory) {
                outcome.result->source_stamp = now;
                outcome.result->origin.set_notes(notes);
            }
            take_result(std::move(*outcome.result));
        });
    Q_EMIT busyChanged(true); // views follow the new job
}

void StripDocument::take_result(ProcessResult result)
{
    state_.current_img = std::move(result.strip_img);
    state_.origin = std::move(result.origin);
    state_.sheet_stamp = result.source_stamp;
    frames_ = std::move(result.frames);
    keep_sheet();
    Q_EMIT resultChanged();
}

} // namespace sprite
