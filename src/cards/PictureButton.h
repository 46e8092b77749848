#pragma once
#include <QPushButton>

// A push button that shows its picture above its caption, like a large tool
// button, while staying a push button (it takes the focus and the keyboard).
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
