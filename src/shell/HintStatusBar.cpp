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
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QStatusBar::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter: showHintOf(widget); break;
    case QEvent::Leave:
        // Leaving a control for its container shows the container's hint (Qt
        // sends the container no new enter event); leaving the window, none.
        if (widget == m_source)
            showHintOf(widget->isWindow() ? nullptr : widget->parentWidget());
        break;
    case QEvent::Hide:
    case QEvent::Close:
        // A window that goes, or a control hidden under the pointer, takes its
        // hint along: nothing sends it a leave event.
        if (m_source && (m_source == widget || (widget->isWindow() && m_source->window() == widget)))
            showHintOf(nullptr);
        break;
    default: break;
    }
    return QStatusBar::eventFilter(watched, event);
}

void HintStatusBar::showHintOf(QWidget* widget)
{
    m_source = widget;
    m_hint->setText(widget ? widget->toolTip() : QString());
}
