/*
 * Shows the start-up splash and controls how long it stays. Showing it notes the time, and an
 * ordinary hide first waits out the rest of the minimum. An application-wide event filter watches
 * for other windows opening and then hides the splash at once, without that wait.
 */
#include "info/SplashForm.h"

#include "core/Clock.h"
#include "info/PlacedLabel.h"
#include "info/SplashPicture.h"
#include "widgets/CommonCreation.h"
#include "widgets/FormPlacement.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QShowEvent>

namespace {

QLabel* splashLabel(QWidget* panel, const char* name, const QString& text, QRect geometry, int pixelSize,
                    Qt::Alignment alignment)
{
    QLabel* label = placedLabel(panel, name, text, geometry, pixelSize, alignment);
    // Light text straight on the picture (a label paints no background).
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xf6, 0xe7, 0xc8));
    label->setPalette(palette);
    return label;
}

}

TSplashForm::TSplashForm(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(313, 271);

    contentPanel = new QFrame(this);
    contentPanel->setObjectName(QStringLiteral("Panel1"));
    contentPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    contentPanel->setLineWidth(2);
    // Takes the window's own size, so setFixedSize has to come first.
    contentPanel->setGeometry(rect());

    // Created before the text labels, because later siblings are stacked on top and would
    // otherwise be covered by the picture.
    pictureLabel = new QLabel(contentPanel);
    pictureLabel->setObjectName(QStringLiteral("Image1"));
    pictureLabel->setGeometry(4, 4, 305, 263);
    pictureLabel->setPixmap(splashPicture(pictureLabel->size(), devicePixelRatioF()));

    titleLabel = splashLabel(contentPanel, "Label1", QStringLiteral("[SPLASH]"), {8, 104, 297, 24}, 20,
                             Qt::AlignHCenter);
    versionLabel = splashLabel(contentPanel, "Label4", QStringLiteral("[VERSIONE] 04.03"), {8, 132, 297, 24}, 20,
                               Qt::AlignHCenter);
    loadingLabel = splashLabel(contentPanel, "Label2", QStringLiteral("[CARICAMENTO]"), {8, 165, 297, 16}, 13,
                               Qt::AlignHCenter);
    // Right edge at 304, as the picture's corner leaves room for it.
    StepLabel = splashLabel(contentPanel, "StepLabel", QString(), {8, 182, 297, 15}, 11, Qt::AlignHCenter);
    build_label = splashLabel(contentPanel, "build_label", QStringLiteral("build 11.03.2011"), {149, 252, 155, 14}, 11,
                              Qt::AlignRight);

    commonCreationStep(this, "Splash");
    // On the application object the filter sees the events of other windows too. Qt removes it
    // when the splash is destroyed.
    qApp->installEventFilter(this);
}

void TSplashForm::showStep(const QString& text)
{
    StepLabel->setText(text);
    if (isVisible()) {
        repaint();
        // Lets pending paint and timer events run, while clicks and keys stay queued for later.
        // Other handlers can therefore run inside this call.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

bool TSplashForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Show && watched != this && isVisible()) {
        // The filter also sees objects that are not widgets, for which the cast gives null, and
        // child widgets, which isWindow() rules out. Tooltips and popups do not count as windows
        // that need the screen.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isWindow() && !(w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)) {
            m_shownAt = QDateTime(); // nothing left to wait for
            // Calls the base class directly, as this class's setVisible would wait first.
            QDialog::setVisible(false);
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TSplashForm::showEvent(QShowEvent* e)
{
    if (!e->spontaneous()) {
        centreOnScreen(this);
        FormShow();
    }
    QDialog::showEvent(e);
}

void TSplashForm::setVisible(bool visible)
{
    // Hiding a splash that is already hidden costs no wait.
    if (!visible && isVisible())
        FormHide();
    QDialog::setVisible(visible);
}

void TSplashForm::FormShow() { m_shownAt = Clock::current().now(); }

void TSplashForm::FormHide() { waitUntilShownLongEnough(); }

void TSplashForm::waitUntilShownLongEnough()
{
    if (!m_shownAt.isValid())
        return;
    // After 500 ms, 1500 remain; after 2500 ms the result is -500 and nothing is waited. With the
    // clock put back 10 seconds, elapsed is about -10000 and the 12000 left over is cut to 2000.
    const qint64 elapsed = m_shownAt.msecsTo(Clock::current().now());
    // A clock put back meanwhile never holds the start longer than the minimum.
    const qint64 remaining = qMin<qint64>(kMinimumShownMs - elapsed, kMinimumShownMs);
    if (remaining > 0)
        Clock::current().waitMs(int(remaining));
}
