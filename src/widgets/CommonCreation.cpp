/*
 * Gives a window its common setup: stores the unit name on it, installs the Enter handling, then
 * scales it by the factor worked out from its screen. Unless that factor is exactly 1, the limits
 * of its controls are multiplied first and the window's own limits and size last. The sizes are
 * changed in place, so the step belongs once per window: a second run at 1.25 would scale by 1.25
 * again.
 */
#include "widgets/CommonCreation.h"

#include "widgets/TypedText.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {

constexpr double kDesignDpi = 96.0;

// Position and size are rounded separately: at 1.25 an x of 10 and a width of 17 become 13 and 21.
QRect scaled(const QRect& r, double f)
{
    return QRect(qRound(r.x() * f), qRound(r.y() * f), qRound(r.width() * f), qRound(r.height() * f));
}

QSize scaled(const QSize& s, double f)
{
    // QWIDGETSIZE_MAX stays "no limit".
    auto one = [f](int v) { return v >= QWIDGETSIZE_MAX ? v : qRound(v * f); };
    return QSize(one(s.width()), one(s.height()));
}

void scaleWidget(QWidget* w, double f, bool placeToo)
{
    w->setMinimumSize(scaled(w->minimumSize(), f));
    w->setMaximumSize(scaled(w->maximumSize(), f));
    if (placeToo)
        w->setGeometry(scaled(w->geometry(), f));
}

}

double creationScaleFactor(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return 1.0;
    // With Qt's scaling on, the logical resolution already is 96 dpi (or the
    // platform's fixed logical value) and device pixels are Qt's business.
    const double dpi = screen->logicalDotsPerInch();
    // Within half a dpi of 96 the answer is the literal 1.0, which is why the caller can compare
    // the factor with == and skip all scaling.
    if (screen->devicePixelRatio() != 1.0 || std::abs(dpi - kDesignDpi) < 0.5)
        return 1.0;
    return dpi / kDesignDpi;
}

void commonCreationStep(QWidget* window, const char* unitName)
{
    Q_ASSERT_X(window, unitName, "a window's creation step needs its window");
    window->setProperty("unitName", QString::fromLatin1(unitName));
    // Done before the early return below, so windows that need no scaling get it too.
    pressFocusedButtonsOnEnter(*window);
    const double f = creationScaleFactor(window);
    if (f == 1.0)
        return;
    qInfo("%s: scaled by %.2f for a %.0f dpi screen", unitName, f, f * kDesignDpi);
    // A control inside a layout is placed by it; only its limits scale.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isWindow())
            continue;
        const QWidget* parent = child->parentWidget();
        scaleWidget(child, f, !(parent && parent->layout()));
    }
    window->setMinimumSize(scaled(window->minimumSize(), f));
    window->setMaximumSize(scaled(window->maximumSize(), f));
    window->resize(scaled(window->size(), f));
}
