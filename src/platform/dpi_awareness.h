#pragma once

namespace sprite {

// Declares the process system-DPI-aware on Windows, through Qt's own
// platform option; does nothing elsewhere. Call before the application
// object exists.
void declare_dpi_awareness();

} // namespace sprite
