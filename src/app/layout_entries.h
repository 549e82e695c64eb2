#pragma once

#include <QPointer>

class QHBoxLayout;
class QLineEdit;

namespace sprite {

class MainSettings;

// The main window's row of where the cells lie, below the grid row: the
// offset (left, top) and the spacing (across, down), each 0 by default.
class LayoutEntries {
public:
    // Fills `row` with the labels and the four entries, views of `settings`.
    void create_widgets(QHBoxLayout& row, MainSettings& settings);

private:
    QPointer<QLineEdit> entry_offset_x_;
    QPointer<QLineEdit> entry_offset_y_;
    QPointer<QLineEdit> entry_spacing_x_;
    QPointer<QLineEdit> entry_spacing_y_;
};

} // namespace sprite
