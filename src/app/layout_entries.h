#pragma once

class QHBoxLayout;

namespace sprite {

class MainSettings;

// The main window's row of where the cells lie, below the grid row: the
// offset (left, top) and the spacing (across, down), each 0 by default.
class LayoutEntries {
public:
    // Fills `row` with the labels and the four entries, views of `settings`.
    void create_widgets(QHBoxLayout& row, MainSettings& settings);
};

} // namespace sprite
