#include "dpi_awareness.h"

#include <QtGlobal>

namespace sprite {

void declare_dpi_awareness()
{
#if defined(Q_OS_WIN)
    // 1 is system DPI awareness. A platform the user chose is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:dpiawareness=1");
#endif
}

} // namespace sprite
