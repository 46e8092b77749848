#pragma once
#include <QPixmap>
#include <QWidget>

// The pictures of the main window, resources of the program.
namespace pictures {
QPixmap banner();
QPixmap background();
QIcon programIcon();
}

// The banner at the bottom of the main window: its picture at its own size,
// scaled as the window is on a screen of another density (cut on the right
// in a narrower window); a click opens the vendor's site.
class PictureBanner : public QWidget {
    Q_OBJECT
public:
    PictureBanner(const QPixmap& picture, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
};

// The main window's client area, painted with the background picture.
class BackgroundArea : public QWidget {
public:
    BackgroundArea(const QPixmap& picture, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_picture;
};
