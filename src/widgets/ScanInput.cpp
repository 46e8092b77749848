#include "widgets/ScanInput.h"

#include "core/Clock.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

ScanInput::ScanInput(QObject* parent) : QObject(parent) {}

void ScanInput::watch(QWidget* widget) { widget->installEventFilter(this); }

bool ScanInput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType())
        return keyPressed(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut)
        forget();
    return QObject::eventFilter(watched, event);
}

qint64 ScanInput::timeOf(const QKeyEvent* key) const
{
    // The window system's stamp tells when the key was pressed, however long
    // the program took over the keys before it.
    if (key->timestamp() != 0)
        return qint64(key->timestamp());
    return Clock::current().now().toMSecsSinceEpoch();
}

bool ScanInput::keyPressed(QWidget* target, QKeyEvent* key)
{
    // A scanner presses Shift for a capital letter as a person does: a
    // modifier alone neither ends nor breaks a burst.
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock: return false;
    default: break;
    }
    const qint64 at = timeOf(key);
    // Keys stamped with the same millisecond come from a program pasting or
    // replaying them: a scanner's reports are a millisecond apart at least.
    const bool inBurst = !m_burst.isEmpty() && at - m_last >= 1 && at - m_last <= kGapMs;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (!inBurst || m_burst.size() < kShortest) {
            forget();
            return false;
        }
        const QString code = m_burst;
        if (m_edit) {
            m_edit->setText(m_before);
            m_edit->setCursorPosition(m_cursorBefore);
        }
        forget();
        emit scanned(code);
        return true;
    }
    const QString text = key->text();
    const bool printable = text.size() == 1 && text.at(0).isPrint()
                           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!printable) {
        forget();
        return false;
    }
    if (!inBurst) {
        forget();
        m_edit = qobject_cast<QLineEdit*>(target);
        if (m_edit) {
            m_before = m_edit->text();
            m_cursorBefore = m_edit->cursorPosition();
        }
    }
    m_burst += text;
    m_last = at;
    return false;
}

void ScanInput::forget()
{
    m_burst.clear();
    m_edit = nullptr;
    m_before.clear();
    m_cursorBefore = 0;
}
