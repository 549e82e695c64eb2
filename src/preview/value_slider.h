#pragma once

#include <QSlider>

namespace sprite {

// A horizontal slider that shows its current value above the handle, so the
// number moves with it.
class ValueSlider : public QSlider {
    Q_OBJECT

public:
    explicit ValueSlider(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int value_height() const;
};

} // namespace sprite
