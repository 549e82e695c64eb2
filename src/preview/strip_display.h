#pragma once

#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QSize>

#include <optional>
#include <vector>

namespace sprite {

// The strip fitted to a fixed width over the checkerboard. It keeps the
// factor it scaled by and reports the pointer in the strip's own pixels, so
// nobody else needs to know the scale.
class StripDisplay : public QLabel {
    Q_OBJECT

public:
    // Fixed: the fit does not follow the window's width.
    static constexpr int kFitWidth = 760;
    // Pixels of the display's background around the image.
    static constexpr int kBorder = 2;

    struct Fit {
        QSize size;
        double fit_scale = 1.0;
    };

    // Wider strips are scaled by kFitWidth / width in double precision, each
    // side truncated; the height is never limited. A side that truncates to 0
    // is shown 1 pixel long.
    static Fit fit_to_width(QSize strip);

    explicit StripDisplay(QWidget* parent = nullptr);

    // Replaces the shown image with `strip` fitted and over the checkerboard.
    void show_strip(const QImage& strip);

    // 1.0 until the first strip is shown.
    double fit_scale() const { return fit_scale_; }

    // The strip pixel under `position`, in pixels from the shown image's
    // top-left corner: each side divided by fit_scale and truncated. None
    // off the strip.
    std::optional<QPoint> strip_pixel(QPoint position) const;

    // Outlines drawn over the strip in the theme's mark colour, in strip
    // pixels; none drawn when empty.
    void set_marks(std::vector<QRect> boxes);
    // An image over the shown strip, of its size (none: a null image).
    void set_tint(QImage tint);
    QSize shown_size() const { return contentsRect().size(); }

Q_SIGNALS:
    // The left button pressed, or the pointer moved, over `strip_pixel` of
    // the full-size strip. Positions off the strip are not reported.
    void clicked(QPoint strip_pixel);
    void hovered(QPoint strip_pixel);
    void left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double fit_scale_ = 1.0;
    QSize strip_size_;
    std::vector<QRect> marks_;
    QImage tint_;
};

} // namespace sprite
