#pragma once
#include "core/UserText.h"

#include <QDate>
#include <QLineEdit>

class QAction;
class QCalendarWidget;

// A date box that can be empty and never fills in a date by itself. The
// person types a date in the locale's short format or as digits only; it is
// taken when they leave the box (Tab, Enter, a click elsewhere). A text that
// is no existing day is refused with a beep: it stays in the box, marked, for
// correction, with the reason and the expected form next to the box (its
// tooltip and the window's status bar); Escape shows the old date again.
// Emptying the text gives "no date". The calendar button (or
// Alt+Down, F4) opens a calendar on the box's date, else on today.
// Its value as a number is a date-time in days since 30 December 1899, 0 when
// empty.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    double days() const;
    void setDays(double days); // 0 empties the box
    QDate date() const { return m_date; }
    void setDate(const QDate& date); // an invalid date empties the box
    bool isEmpty() const { return !m_date.isValid(); }
    void clear();

    // Takes the text being typed as the box's date; false (after a beep, the
    // text marked as refused) when it names no day.
    bool acceptTyped();
    // Why the text in the box was refused, and how to type a date; empty
    // when it was not.
    UserText refusal() const;
    bool isRefused() const { return m_refused; }

    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; } // null until first shown
    QString displayFormat() const;

signals:
    void daysChanged(double days);
    void refused();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void store(const QDate& date);
    void showDate();
    void chooseFromCalendar(const QDate& date);
    void markRefused(bool refused);
    // acceptTyped() for a Tab, Enter or click that leaves the box.
    bool acceptTypedOnLeaving();
    // The reason beside the box once the key or button now held is let go.
    void sayReasonOnceReleased();

    QDate m_date;
    QAction* m_calendarButton = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    bool m_refused = false;
    bool m_leaving = false; // a key or button is held as the box is left
    bool m_waitingForRelease = false;
    QString m_hint; // the box's own tooltip, while a refusal takes its place
};
