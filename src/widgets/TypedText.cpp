#include "widgets/TypedText.h"

#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// An offered completion is the selected end of the box's text: without a
// selection Enter is no longer the completion's, and the text shown is taken.
class EnterTakesTheText : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (isEnter(event))
            if (auto* box = qobject_cast<QComboBox*>(watched);
                box && box->lineEdit() && box->lineEdit()->hasSelectedText())
                box->lineEdit()->deselect();
        return QObject::eventFilter(watched, event);
    }
};

// Sees Enter after the focused control has let it pass up to the window.
class EnterPressesTheFocusedButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (isEnter(event) && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            auto* button = qobject_cast<QAbstractButton*>(static_cast<QWidget*>(watched)->focusWidget());
            if (button && (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))
                && button->isEnabled() && button->isVisible()) {
                button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Installs a filter of class F on `target` once, found again by its name.
template <class F>
void installOnce(QObject& target, const char* name)
{
    if (target.findChild<QObject*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new F(&target);
    filter->setObjectName(QLatin1String(name));
    target.installEventFilter(filter);
}

}

void keepTypedText(QComboBox& box)
{
    if (QCompleter* completer = box.completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
    // The box has the focus and hands its keys on to its text box itself.
    installOnce<EnterTakesTheText>(box, "enterTakesTheText");
}

void pressFocusedButtonsOnEnter(QWidget& window)
{
    installOnce<EnterPressesTheFocusedButton>(window, "enterPressesTheFocusedButton");
}
