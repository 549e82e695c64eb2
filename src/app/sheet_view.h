#pragma once

#include "conversion/grid_detection.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace sprite {

class MonitoredJob;

// What the view keeps of a sheet: a copy fitted to a screen, never the
// whole sheet, and what grid detection made of it.
struct SheetPeek {
    QImage fitted;
    QSize size; // the sheet's own
    GridFinding finding; // the grid detection is sure of, or its best guess and why
    bool own_size = false; // the grid found has cells of its own size: shown as a guess
};

// The sheet named in the main window, as it will be cut: fitted over the
// checkerboard, with the cut lines of the rows and columns entered, each
// frame's number, and the part the cut drops shaded. Sheets are read in the
// background; a newer path drops an older read. Unreadable files and
// unusable counts are said in the caption, never in a box.
class SheetView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFittedSide = 1024; // the largest side of the copy kept

    explicit SheetView(QWidget* parent = nullptr);
    ~SheetView() override;

    // Reads the sheet at `path`: at once when it names a file, else after
    // a short pause (typing goes on, or the caption says it cannot be read).
    void show_sheet(const QString& path);
    // Starts the read waiting for the pause at once: for a path that was
    // dropped or chosen, not typed.
    void read_now();
    // The counts as the settings read now: none where an entry is no number.
    void set_grid(std::optional<int> rows, std::optional<int> cols);
    // Where the cells lie, as the settings read: none where an entry is no
    // whole number of 0 or more.
    void set_layout(std::optional<QPoint> offset, std::optional<QSize> spacing);
    // The grid detection found, once the sheet is read; asking before then
    // answers when the read ends (grid_detected).
    void detect();

    bool reading() const { return !job_.isNull() || pause_.isActive(); }
    const std::optional<SheetPeek>& sheet() const { return peek_; }
    QString caption() const { return caption_; }
    // Where the sheet is drawn in the view.
    QRectF sheet_area() const;

Q_SIGNALS:
    void caption_changed(const QString& caption);
    // The answer to detect(): a grid, or none found.
    void grid_detected(std::optional<GridCount> grid);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Where a cell is too small to carry its number over the sprite, the
    // number shows on the cell under the pointer.
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void start_read();
    // After the sheet is shown: its grid searched on the sheet already read.
    void start_detection(QImage sheet);
    void update_caption();
    void paint_layout(QPainter& painter, const QRectF& area, GridCount grid, double scale) const;
    void paint_numbers(QPainter& painter, int count, QSizeF cell, const std::function<QPointF(int)>& corner_of) const;
    // The counts to draw: none when the entries or the sheet do not allow a cut.
    std::optional<GridCount> usable_grid() const;

    QString path_;
    QTimer pause_;
    QPointer<MonitoredJob> job_;
    std::optional<SheetPeek> peek_;
    bool unreadable_ = false;
    bool too_large_ = false; // refused for the memory limit, from its header
    bool detect_asked_ = false;
    bool none_found_ = false;
    std::optional<int> rows_;
    std::optional<int> cols_;
    QPoint offset_;
    QSize spacing_{0, 0};
    bool layout_readable_ = true;
    QString caption_;
    std::optional<QPointF> pointer_;
};

} // namespace sprite
