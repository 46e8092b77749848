#include "shell/HintStatusBar.h"

#include <QApplication>
#include <QEvent>

namespace {

constexpr int kPanelWidth = 400;

class Panel : public QLabel {
public:
    Panel(const char* name, QFrame::Shadow shadow, QWidget* parent) : QLabel(parent)
    {
        setObjectName(QLatin1String(name));
        setFrameStyle(QFrame::Panel | shadow);
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return {kPanelWidth, QLabel::sizeHint().height()}; }
    // A long text must not hold the window wider than its 600 pixels.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
};

}

HintStatusBar::HintStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusLine"));
    setSizeGripEnabled(false);
    m_hint = new Panel("HintPanel", QFrame::Raised, this);
    m_owner = new Panel("OwnerPanel", QFrame::Sunken, this);
    m_owner->setText(QStringLiteral("Utente"));
    addWidget(m_hint);
    addWidget(m_owner);
    qApp->installEventFilter(this);
}

bool HintStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a control shows its hint; leaving it for its container shows
    // the container's (Qt sends the container no new enter event).
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            QWidget* under = event->type() == QEvent::Enter ? widget : widget->parentWidget();
            m_hint->setText(under ? under->toolTip() : QString());
        }
    }
    return QStatusBar::eventFilter(watched, event);
}
