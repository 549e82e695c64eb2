#pragma once

#include <QImage>
#include <QWidget>

namespace sprite {

// A window of its own per conversion, owned by the main window, showing the
// strip scaled to fit 760 pixels.
class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    PreviewWindow(QWidget* owner, const QImage& strip, int count);
};

} // namespace sprite
