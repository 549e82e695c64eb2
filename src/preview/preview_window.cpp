#include "preview_window.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace sprite {
namespace {

constexpr int kDisplayWidth = 760;

} // namespace

PreviewWindow::PreviewWindow(QWidget* owner, const QImage& strip, int count) : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preview - %1 Frames").arg(count));
    auto* layout = new QVBoxLayout(this);
    auto* lbl_img = new QLabel;
    lbl_img->setObjectName(QStringLiteral("lbl_img"));
    QImage shown = strip;
    if (strip.width() > kDisplayWidth) {
        const double fit_scale = static_cast<double>(kDisplayWidth) / strip.width();
        shown = strip.scaled(kDisplayWidth, std::max(1, static_cast<int>(strip.height() * fit_scale)),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    lbl_img->setPixmap(QPixmap::fromImage(shown));
    layout->addWidget(lbl_img, 0, Qt::AlignCenter);
    resize(1000, 900);
}

} // namespace sprite
