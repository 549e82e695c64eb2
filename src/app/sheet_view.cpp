// The main window's view of the sheet as it will be cut.

#include "sheet_view.h"

#include "codecs/sheet_reader.h"
#include "conversion/conversion_stage.h"
#include "conversion/grid_layout.h"
#include "export/sheet_job.h"
#include "image/core_errors.h"
#include "image/fitted_copy.h"
#include "image/image_allocation.h"
#include "jobs/background_job.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>

namespace sprite {
namespace {

// Why detection is unsure, and its guess, marked as one: the entries are
// never filled from it.
QString unsure_words(const GridFinding& finding, QSize sheet, bool own_size)
{
    if (!finding.guess)
        return QString();
    QString why;
    switch (finding.doubt) {
    case GridDoubt::none: {
        if (!own_size)
            return QString();
        // A rest a cell wide or more holds no frames; a thinner one is
        // what the cut would share out among the cells.
        const QSize rest = sheet - frames_area(*finding.guess, sheet);
        why = rest.width() >= finding.guess->cell.width() || rest.height() >= finding.guess->cell.height()
            ? QObject::tr("the last cells are empty: the frames end before the sheet does")
            : QObject::tr("rows and columns cannot place cells of this size on the sheet");
        break;
    }
    case GridDoubt::no_grid:
        return QString();
    case GridDoubt::finer:
        why = QObject::tr("half the pitch fits as well");
        break;
    case GridDoubt::coarser:
        why = QObject::tr("twice the pitch fits as well");
        break;
    case GridDoubt::pitch:
        why = QObject::tr("a pitch a pixel or two off fits as well");
        break;
    case GridDoubt::placement:
        why = QObject::tr("the cells shifted a pixel or two fit as well");
        break;
    case GridDoubt::empty_end:
        why = QObject::tr("the last cells are empty: the frames end before the sheet does");
        break;
    }
    const GridCount& guess = *finding.guess;
    const QSize cell = cell_size(guess, sheet);
    return QObject::tr(" (%1) · unsure guess: %2 × %3 of %4 × %5 px, confidence %6")
        .arg(why)
        .arg(guess.rows)
        .arg(guess.cols)
        .arg(cell.width())
        .arg(cell.height())
        .arg(finding.confidence, 0, 'f', 2);
}

constexpr int kPauseMs = 200;

// The sheet read and fitted, on the job's thread: the view shows it before
// its grid is searched for, on the sheet kept here meanwhile.
struct SheetRead {
    SheetPeek peek;
    QImage sheet;
};

SheetRead read_at(const QString& path, JobMonitor& monitor)
{
    check_detection_memory(path); // before anything is decoded
    const HugePagesOnThisThread huge_pages;
    SheetRead read;
    // The copy for drawing is the small one, reduced from each row as it is
    // decoded (where the rows come in order, in 32-bit pixels): no second
    // pass over a large sheet.
    std::optional<BlockReducer> reducer;
    const auto reduce = [&reducer](const QImage& sheet, int y) {
        if (y == 0) {
            const QImage::Format format = sheet.format();
            const int factor = fitting_factor(sheet.size(), SheetView::kFittedSide);
            if (factor > 1 && (format == QImage::Format_ARGB32 || format == QImage::Format_RGB32))
                reducer.emplace(sheet.size(), factor, false);
        }
        if (reducer)
            reducer->add_row(reinterpret_cast<const QRgb*>(sheet.constScanLine(y)));
    };
    read.sheet = read_sheet(path, &monitor, nullptr, reduce);
    read.peek.size = read.sheet.size();
    monitor.checkpoint(conversion_stage::strip, 0, 1); // a newer path may have asked to stop meanwhile
    read.peek.fitted = reducer && reducer->complete() ? fitted_from(*reducer, SheetView::kFittedSide)
                                                      : fitted_copy(read.sheet, SheetView::kFittedSide);
    return read;
}

bool is_over_memory_limit(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const InputError& e) {
        return e.kind() == ErrorKind::over_memory_limit;
    } catch (...) { }
    return false;
}

} // namespace

SheetView::SheetView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sheet_view"));
    // The theme colours it through its palette: background, lines and marks.
    setProperty("is_canvas", true);
    setMinimumHeight(0); // the main window shrinks as it did before the view
    setMouseTracking(true);
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, [this] { start_read(); });
}

SheetView::~SheetView()
{
    delete job_; // told to stop; its end is not delivered
}

void SheetView::show_sheet(const QString& path)
{
    if (path == path_)
        return;
    path_ = path;
    delete job_; // a read for an older path stops, unheard
    peek_.reset();
    unreadable_ = false;
    too_large_ = false;
    none_found_ = false;
    detect_asked_ = false; // a press answers for the sheet it was made on
    // A file that is there is read at once (another key stops the read); a
    // name still being typed waits, so that no "cannot read" flickers by.
    pause_.stop();
    if (QFileInfo(path).isFile())
        start_read();
    else if (!path.isEmpty())
        pause_.start();
    update_caption();
    update();
}

void SheetView::read_now()
{
    if (!pause_.isActive())
        return;
    pause_.stop();
    start_read();
}

void SheetView::start_read()
{
    job_ = new BackgroundJob<SheetRead>(
        this, [path = path_](JobMonitor& monitor) { return read_at(path, monitor); },
        [this](Outcome<SheetRead> outcome) {
            job_ = nullptr;
            unreadable_ = !outcome.result && !outcome.cancelled;
            too_large_ = unreadable_ && is_over_memory_limit(outcome.failure);
            if (outcome.result) {
                peek_ = std::move(outcome.result->peek);
                start_detection(std::move(outcome.result->sheet));
            } else if (detect_asked_) {
                detect_asked_ = false;
                Q_EMIT grid_detected(std::nullopt);
            }
            update_caption();
            update();
        });
}

void SheetView::start_detection(QImage sheet)
{
    job_ = new BackgroundJob<GridFinding>(
        this, [sheet = std::move(sheet)](JobMonitor&) { return find_grid(sheet); },
        [this](Outcome<GridFinding> outcome) {
            job_ = nullptr;
            if (peek_ && outcome.result) {
                peek_->finding = *outcome.result;
                // Cells of their own size (frames that end before the sheet
                // does, or gutters and a rest the cut would share out): rows
                // and columns cannot cut them, so they are shown as a guess
                // only.
                if (GridFinding& finding = peek_->finding; finding.grid && !finding.grid->cell.isEmpty()) {
                    finding.guess = std::exchange(finding.grid, std::nullopt);
                    peek_->own_size = true;
                }
            }
            if (detect_asked_) {
                detect_asked_ = false;
                none_found_ = peek_ && !peek_->finding.grid;
                Q_EMIT grid_detected(peek_ ? peek_->finding.grid : std::nullopt);
            }
            update_caption();
            update();
        });
}

void SheetView::set_grid(std::optional<int> rows, std::optional<int> cols)
{
    rows_ = rows;
    cols_ = cols;
    none_found_ = false;
    update_caption();
    update();
}

void SheetView::set_layout(std::optional<QPoint> offset, std::optional<QSize> spacing)
{
    layout_readable_ = offset && spacing;
    if (layout_readable_) {
        offset_ = *offset;
        spacing_ = *spacing;
    }
    update_caption();
    update();
}

void SheetView::detect()
{
    if (reading()) {
        detect_asked_ = true;
        return;
    }
    none_found_ = peek_ && !peek_->finding.grid;
    update_caption();
    Q_EMIT grid_detected(peek_ ? peek_->finding.grid : std::nullopt);
}

std::optional<GridCount> SheetView::usable_grid() const
{
    if (!peek_)
        return std::nullopt;
    if (!rows_ || !cols_ || *rows_ < 1 || *cols_ < 1 || *rows_ > peek_->size.height() || *cols_ > peek_->size.width())
        return std::nullopt;
    if (!layout_readable_ || GridLayout{*rows_, *cols_, offset_, spacing_}.cell(peek_->size).isEmpty())
        return std::nullopt;
    return GridCount{*rows_, *cols_};
}

void SheetView::update_caption()
{
    QString text;
    if (path_.isEmpty()) {
        text.clear();
    } else if (too_large_) {
        text = QCoreApplication::translate("SheetView", "too large to show within the memory limit");
    } else if (unreadable_) {
        text = QCoreApplication::translate("SheetView", "cannot read this file");
    } else if (!peek_) {
        text = QCoreApplication::translate("SheetView", "reading…");
    } else if (const std::optional<GridCount> grid = usable_grid()) {
        const QSize sheet = peek_->size;
        const GridLayout layout{grid->rows, grid->cols, offset_, spacing_};
        const QSize cell = layout.cell(sheet);
        text = QCoreApplication::translate("SheetView", "%1 frames of %2 × %3 px")
                   .arg(grid->rows * grid->cols)
                   .arg(cell.width())
                   .arg(cell.height());
        if (!offset_.isNull())
            text += QCoreApplication::translate("SheetView", " · offset %1, %2").arg(offset_.x()).arg(offset_.y());
        if (!spacing_.isNull())
            text += spacing_.width() == spacing_.height()
                ? QCoreApplication::translate("SheetView", " · spacing %1").arg(spacing_.width())
                : QCoreApplication::translate("SheetView", " · spacing %1, %2")
                      .arg(spacing_.width())
                      .arg(spacing_.height());
        const QRect last = layout.cell_rect(grid->rows * grid->cols - 1, cell);
        QStringList dropped;
        if (const int right = sheet.width() - 1 - last.right())
            dropped << QCoreApplication::translate("SheetView", "%1 px dropped at the right").arg(right);
        if (const int bottom = sheet.height() - 1 - last.bottom())
            dropped << QCoreApplication::translate("SheetView", "%1 px dropped at the bottom").arg(bottom);
        if (!dropped.isEmpty())
            text += QStringLiteral(" · ") + dropped.join(QStringLiteral(", "));
    } else {
        // Why no lines are drawn, in a word.
        const auto reads = [](std::optional<int> n, int most) { return n && *n >= 1 && *n <= most; };
        text = !reads(rows_, peek_->size.height()) ? QCoreApplication::translate("SheetView", "rows?")
            : !reads(cols_, peek_->size.width())   ? QCoreApplication::translate("SheetView", "columns?")
                                                   : QCoreApplication::translate("SheetView", "offset or spacing?");
    }
    if (none_found_ && peek_)
        text += QCoreApplication::translate("SheetView", " · no regular grid found")
            + unsure_words(peek_->finding, peek_->size, peek_->own_size);
    if (text != caption_) {
        caption_ = text;
        Q_EMIT caption_changed(caption_);
    }
}

} // namespace sprite
