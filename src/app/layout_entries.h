#pragma once

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QObject;

namespace sprite {

// The main window's row of where the cells lie, below the grid row: the
// offset (left, top) and the spacing (across, down), each 0 by default.
class LayoutEntries {
public:
    // Fills `row` with the labels and the four entries.
    void create_widgets(QHBoxLayout& row);
    // `changed` runs whenever one of the entries changes.
    void on_change(QObject* context, const std::function<void()>& changed) const;

    QString offset_x() const;
    QString offset_y() const;
    QString spacing_x() const;
    QString spacing_y() const;
    // Fills the entries, as detection found the cells.
    void set(QPoint offset, QSize spacing);

private:
    QPointer<QLineEdit> entry_offset_x_;
    QPointer<QLineEdit> entry_offset_y_;
    QPointer<QLineEdit> entry_spacing_x_;
    QPointer<QLineEdit> entry_spacing_y_;
};

} // namespace sprite
