#include "widgets/DateEdit.h"

#include "core/Clock.h"
#include "db/DateValue.h"
#include "widgets/DateText.h"
#include "widgets/ErrorGuard.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusTipEvent>
#include <QToolTip>

#include <algorithm>
#include <functional>

namespace {

// A small sheet of a wall calendar, drawn so that it looks the same on every theme.
QIcon calendarIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32}) {
        for (bool enabled : {true, false}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            // The drawing is laid out on a 16 by 16 square and scaled, by 1.5 for the 24-pixel
            // icon.
            p.scale(size / 16.0, size / 16.0);
            const QColor edge = enabled ? QColor(0x3c, 0x3c, 0x3c) : QColor(0x9a, 0x9a, 0x9a);
            const QColor top = enabled ? QColor(0x8e, 0x1b, 0x2e) : QColor(0xb0, 0xb0, 0xb0);
            p.setPen(QPen(edge, 0.8));
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 12), 1.2, 1.2);
            p.setBrush(top);
            p.drawRect(QRectF(1.5, 2.5, 13, 3.5));
            p.setPen(Qt::NoPen);
            p.setBrush(edge);
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col)
                    p.drawRect(QRectF(3.2 + col * 2.7, 7.5 + row * 2.2, 1.4, 1.2));
            p.end();
            icon.addPixmap(pixmap, enabled ? QIcon::Normal : QIcon::Disabled);
        }
    }
    return icon;
}

QDate today() { return Clock::current().now().date(); }

// Waits for the next key or mouse button let go, then runs `then` once.
class OnRelease : public QObject {
public:
    OnRelease(QObject* owner, std::function<void()> then) : QObject(owner), m_then(std::move(then))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        const bool released = (e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat())
                              || e->type() == QEvent::MouseButtonRelease;
        if (released) {
            qApp->removeEventFilter(this);
            // After the release has gone by every filter, the tooltip's own too.
            QMetaObject::invokeMethod(parent(), m_then, Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

}

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    m_calendarButton = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    m_calendarButton->setObjectName(QStringLiteral("calendarButton"));
    connect(m_calendarButton, &QAction::triggered, this, &DateEdit::showCalendar);
}

QString DateEdit::displayFormat() const { return datetext::displayFormat(locale()); }

double DateEdit::days() const { return isEmpty() ? 0.0 : db::toDays(m_date); }

// Only the day is kept: a time of day in the number is dropped, so days() need not return the same
// number.
void DateEdit::setDays(double days)
{
    const QDateTime at = db::fromDays(days);
    setDate(at.isValid() ? at.date() : QDate());
}

void DateEdit::setDate(const QDate& date) { store(date); }

void DateEdit::clear() { store(QDate()); }

void DateEdit::store(const QDate& date)
{
    markRefused(false);
    const QDate was = m_date;
    m_date = date.isValid() ? date : QDate();
    showDate();
    if (m_date != was)
        emit daysChanged(days());
}

void DateEdit::showDate()
{
    const QString shown = isEmpty() ? QString() : locale().toString(m_date, displayFormat());
    // Setting an equal text again would still move the cursor and drop the undo history.
    if (text() != shown)
        setText(shown);
}

bool DateEdit::acceptTyped()
{
    const QString typed = text();
    if (typed.trimmed().isEmpty()) {
        store(QDate());
        return true;
    }
    if (!isEmpty() && typed == locale().toString(m_date, displayFormat())) {
        markRefused(false);
        return true;
    }
    const QDate date = datetext::parse(typed, locale(), today());
    if (!date.isValid()) {
        QApplication::beep();
        markRefused(true);
        emit refused();
        return false;
    }
    store(date);
    return true;
}

UserText DateEdit::refusal() const
{
    if (!m_refused)
        return {};
    // The form in the letters of the language in use ("dd/mm/yyyy", "gg/mm/aaaa").
    const QString letters = UserText("[LETTERE_DATA]", "dmy").text(guard::translation());
    QString form = displayFormat();
    if (letters.size() == 3) {
        for (QChar& c : form)
            if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
                c = letters.at(c == QLatin1Char('d') ? 0 : c == QLatin1Char('M') ? 1 : 2);
    }
    const QString example = locale().toString(QDate(today().year(), 12, 31), displayFormat());
    return UserText("[ERR_DATA_IMPOSSIBILE]", "'%1' is not a day of the calendar: type the date as %2, such as %3",
                    {text(), form, example});
}

void DateEdit::markRefused(bool refused)
{
    // A date shown afresh over no refusal leaves the tooltip and the status bar alone.
    if (!refused && !m_refused)
        return;
    if (refused != m_refused) {
        if (refused)
            m_hint = toolTip();
        m_refused = refused;
        // Red on the usual ground, as the box's own colours would be otherwise.
        QPalette colours = palette();
        colours.setColor(QPalette::Text,
                         refused ? QColor(0xb0, 0x00, 0x20) : QApplication::palette(this).color(QPalette::Text));
        setPalette(colours);
    }
    // Said at every refusal, as the status bar may show another hint meanwhile:
    // there at once, and in the tooltip beside the box.
    const QString reason = refused ? refusal().text(guard::translation()) : QString();
    setToolTip(refused ? reason : m_hint);
    QStatusTipEvent tip(reason);
    QApplication::sendEvent(this, &tip);
    if (refused && m_leaving)
        sayReasonOnceReleased();
    else if (refused && isVisible())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), reason, this);
    else
        QToolTip::hideText();
}

bool DateEdit::acceptTypedOnLeaving()
{
    m_leaving = true;
    const bool taken = acceptTyped();
    m_leaving = false;
    return taken;
}

void DateEdit::sayReasonOnceReleased()
{
    // The toolkit hides a tooltip when the focus moves, at a click and on
    // some systems at a key: shown while the box is being left, it would be
    // gone before it was seen.
    if (m_waitingForRelease)
        return;
    m_waitingForRelease = true;
    new OnRelease(this, [this] {
        m_waitingForRelease = false;
        if (m_refused && isVisible())
            QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
    });
}

bool DateEdit::event(QEvent* e)
{
    // Escape over a refused text is the box's own: it restores the old date
    // rather than cancelling what the window is doing.
    if (e->type() == QEvent::ShortcutOverride && m_refused && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if ((key == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) || key == Qt::Key_F4) {
        showCalendar();
        return;
    }
    if (key == Qt::Key_Escape && m_refused) {
        markRefused(false);
        showDate();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A refused date keeps the person in the box instead of going on.
        if (!isReadOnly() && !acceptTypedOnLeaving())
            return;
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString typed = e->text();
    if (!isReadOnly() && typed.size() == 1 && typed.at(0).isPrint() && !datetext::mayType(typed.at(0))
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void DateEdit::focusOutEvent(QFocusEvent* e)
{
    // Opening the calendar (or a context menu) is not leaving the box.
    const Qt::FocusReason reason = e->reason();
    if (isReadOnly() || reason == Qt::PopupFocusReason)
        ;
    else if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)
        acceptTypedOnLeaving();
    else
        acceptTyped();
    QLineEdit::focusOutEvent(e);
}

void DateEdit::changeEvent(QEvent* e)
{
    // The button follows both states; for the keyboard shortcuts showCalendar() makes the same
    // test itself.
    if (e->type() == QEvent::ReadOnlyChange || e->type() == QEvent::EnabledChange)
        m_calendarButton->setEnabled(isEnabled() && !isReadOnly());
    else if (e->type() == QEvent::LocaleChange)
        showDate();
    QLineEdit::changeEvent(e);
}

void DateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    // Created at the first opening and then reused; as a child of the box it is deleted with it.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        // A double click can report one day through both signals; the second store() finds the
        // date unchanged and emits nothing.
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::chooseFromCalendar);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::chooseFromCalendar);
        // Escape hides the calendar without storing anything.
        auto* close = new QAction(m_calendar);
        close->setShortcut(Qt::Key_Escape);
        m_calendar->addAction(close);
        connect(close, &QAction::triggered, m_calendar, &QWidget::hide);
    }
    // Set at every opening, since the box's locale may have changed since the last one.
    m_calendar->setLocale(locale());
    // A date typed but not yet taken counts as the box's date.
    const QDate typed = datetext::parse(text(), locale(), today());
    const QDate shown = typed.isValid() ? typed : !isEmpty() ? m_date : today();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_calendar->adjustSize();
    // The calendar opens below the box, or above it when there is no room. With the box at y 1000,
    // 20 high, a calendar of 200 and a screen ending at 1079, 1020 + 200 is too far down, so it
    // goes to 1000 - 200 = 800.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        if (at.y() + m_calendar->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_calendar->height());
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // forbids, when the calendar is wider than the screen.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - m_calendar->width())));
    }
    m_calendar->move(at);
    m_calendar->show();
    // This reason tells focusOutEvent() that the box is not being left, so a half-typed text is
    // not judged yet.
    m_calendar->setFocus(Qt::PopupFocusReason);
}

// The chosen day replaces whatever was typed. It is stored last, so daysChanged goes out with the
// calendar hidden and after the focus was handed back to the box.
void DateEdit::chooseFromCalendar(const QDate& date)
{
    m_calendar->hide();
    setFocus(Qt::PopupFocusReason);
    store(date);
}
