/*
 * Loads the main window's pictures from the program's resources and paints them in two widgets: a
 * clickable banner of fixed height and a tiled background. Each picture function registers the
 * resources first, so callers need no set-up call.
 */
#include "shell/Pictures.h"

#include "widgets/CommonCreation.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

// The pictures live in a static library, whose resources are not registered
// by themselves.
static void registerPictures()
{
    // The static initialiser runs the registration once, at the first picture asked for.
    static const bool done = [] {
        Q_INIT_RESOURCE(shell);
        return true;
    }();
    Q_UNUSED(done);
}

namespace pictures {

QPixmap banner()
{
    registerPictures();
    return QPixmap(QStringLiteral(":/shell/banner.png"));
}

QPixmap background()
{
    registerPictures();
    return QPixmap(QStringLiteral(":/shell/background.png"));
}

QIcon programIcon()
{
    registerPictures();
    return QIcon(QStringLiteral(":/shell/enocell.png"));
}

}

PictureBanner::PictureBanner(const QPixmap& picture, QWidget* parent) : QWidget(parent), m_picture(picture)
{
    setAttribute(Qt::WA_TranslucentBackground); // transparent: the background shows around it
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// With a scale factor of 1.5, a picture of 400 by 60 gives 600 by 90.
QSize PictureBanner::sizeHint() const
{
    const QSizeF designed = m_picture.deviceIndependentSize();
    return (designed * creationScaleFactor(window())).toSize();
}

void PictureBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn at the hinted size, not the widget's, so a narrow window cuts the picture instead of
    // squeezing it.
    painter.drawPixmap(QRect(QPoint(0, 0), sizeHint()), m_picture);
}

void PictureBanner::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing the button outside the banner cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

BackgroundArea::BackgroundArea(const QPixmap& picture, QWidget* parent) : QWidget(parent), m_picture(picture)
{
    setAutoFillBackground(false);
}

void BackgroundArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_picture.isNull())
        painter.fillRect(rect(), palette().dark()); // the workspace colour
    else
        painter.drawTiledPixmap(rect(), m_picture);
}
