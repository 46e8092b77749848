#pragma once
#include <QChar>
#include <QLocale>
#include <QString>
#include <optional>

// How the texts of one column of a file are read: the order of day, month and
// year in its dates and the decimal separator of its numbers, decided from
// all its values, since a file says more about itself than the machine's
// locale does ("31/12/2027" beside "01/02/2028" settles the order of both).
namespace data {

enum class DateOrder { Unknown, DayMonthYear, MonthDayYear, YearMonthDay };
// "dmy", "mdy", "ymd" (as the command line takes them); Unknown otherwise.
DateOrder dateOrderNamed(const QString& name);
// The order of the locale's short date format.
DateOrder dateOrderOf(const QLocale& locale);

// What the values seen so far say about a date column.
class DateEvidence {
public:
    void see(const QString& text);
    // The order the values decide, or Unknown when none decides (every day
    // and month 12 or below). When values disagree, the order more of them
    // ask for.
    DateOrder decided() const;

private:
    int m_dayFirst = 0, m_monthFirst = 0, m_yearFirst = 0;
};

// A day (days since 30 December 1899, 0 for empty text), with an optional
// time of day after it: the numbers of the date in `order` (a four-digit
// first number is always a year), a month by its name (English or the
// locale's) with the day and the year around it, or a year alone (its last
// day, as cellar programs write a drinking window). Unknown order reads day,
// month, year. Blanks and punctuation between the parts do not matter:
// "31. 12. 2027", "4 Jan 2027 10:30" and "2027-12-31T10:30:00" all read.
std::optional<double> parseDateIn(const QString& text, DateOrder order, const QLocale& locale = QLocale());

// What the values seen so far say about the decimal separator of a number
// column: '.' or ',' once a value shows which it is ("3,5", "1.250,00",
// "0.250", "€ 1.250"), nothing while every value could be read either way
// ("1.250") or has no separator at all.
class DecimalEvidence {
public:
    void see(const QString& text);
    std::optional<QChar> decided() const;
    bool sawAny() const { return m_point + m_comma > 0; }
    void add(const DecimalEvidence& other);

private:
    int m_point = 0, m_comma = 0;
};

// A number: read by the separator it shows itself ("1.250,00", "0.25",
// "€ 1.250"), else with `decimal` as its decimal separator and the other
// mark (or a blank) grouping thousands in threes; blanks and a currency sign
// around it are ignored; empty text is 0. Without a decimal separator, a
// value that could be read either way is refused (nullopt), as is one whose
// grouping is not in threes.
std::optional<double> parseNumberIn(const QString& text, std::optional<QChar> decimal);

}
