#pragma once

#include "main_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace sprite {

// Widgets as views of the main window's settings: each shows its setting,
// and sets it as the user edits. A setting changed elsewhere (Detect, a
// drop, Browse) shows in its widget at once.

void bind_path(QLineEdit& entry, MainSettings& settings);
void bind_number(QLineEdit& entry, MainSettings& settings, MainSettings::Number which);
void bind_trim(QCheckBox& box, MainSettings& settings);
void bind_resize(QCheckBox& box, MainSettings& settings);
// The chooser's items carry the filters as their data.
void bind_filter(QComboBox& chooser, MainSettings& settings);

} // namespace sprite
