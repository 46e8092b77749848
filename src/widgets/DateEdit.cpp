#include "widgets/DateEdit.h"

#include "db/DateValue.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The earliest date stands for "no date" and shows as an empty box.
const QDate kEmpty(1752, 9, 14);
}

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setMinimumDate(kEmpty);
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat).contains(QLatin1String("yyyy"))
                         ? QLocale().dateFormat(QLocale::ShortFormat)
                         : QStringLiteral("dd/MM/yyyy"));
    setDate(kEmpty);
    connect(this, &QDateEdit::dateChanged, this, [this] { emit daysChanged(days()); });
}

bool DateEdit::isEmpty() const { return date() == kEmpty || !date().isValid(); }

double DateEdit::days() const { return isEmpty() ? 0.0 : db::toDays(date()); }

void DateEdit::setDays(double days)
{
    const QDateTime at = db::fromDays(days);
    setDate(at.isValid() ? at.date() : kEmpty);
}

void DateEdit::clear() { setDate(kEmpty); }

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    // Delete or Backspace over the whole text empties the box.
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace)
        && (lineEdit()->selectedText() == lineEdit()->text() || isEmpty())) {
        clear();
        return;
    }
    if (isEmpty() && e->text().size() == 1 && e->text().at(0).isDigit())
        setDate(QDate::currentDate()); // typing into an empty box starts from a real date
    QDateEdit::keyPressEvent(e);
}
