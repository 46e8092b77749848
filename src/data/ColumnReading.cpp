/*
 * Finds out how a column writes its dates and numbers, and reads single values by what was found.
 * The evidence classes count the values that show a date order or a decimal mark, and decided()
 * turns the counts into one answer. That answer reaches parseDateIn or parseNumberIn as an
 * argument, so values must be seen before they are parsed. Counting and parsing break a text up
 * with the same helpers, partsOf for dates, numberTextOf and decimalShownBy for numbers, and so
 * agree on what a value shows.
 */
#include "data/ColumnReading.h"

#include "db/DateValue.h"

#include <QDate>
#include <QRegularExpression>
#include <QVector>
#include <cmath>

namespace data {
namespace {

// The parts of a written date: its numbers (with their digit counts) and the
// month its words name, if any; the time of day split off its end.
struct DateParts {
    struct Number {
        int value = 0;
        // The count tells a year from a day where the value cannot: "0027" is a year written in
        // full, "27" is not.
        int digits = 0;
    };
    QVector<Number> numbers;
    // 1 to 12, or 0 when no word names a month.
    int namedMonth = 0;
    // Set by a word that names no month, and by a second month name. It bars a text from being
    // read as a year alone.
    bool otherWords = false;
    QTime time{0, 0};
    bool timeValid = true;
};

// Tries the English names before the locale's, long and short, regardless of case. Returns 0 when
// none fits.
int monthNamed(const QString& word, const QLocale& locale)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString folded = word.toCaseFolded();
    for (const QLocale* l : {&english, &locale})
        for (int m = 1; m <= 12; ++m)
            for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat})
                for (const QString& name : {l->monthName(m, type), l->standaloneMonthName(m, type)}) {
                    // Some locales write short names with a full stop. partsOf passes runs of
                    // letters alone, so the stop must go before the two can match.
                    QString n = name.toCaseFolded();
                    if (n.endsWith(u'.'))
                        n.chop(1);
                    if (!n.isEmpty() && n == folded)
                        return m;
                }
    return 0;
}

// Takes the time off the end first, then walks the rest, collecting runs of digits and of letters
// and passing over other characters. "31. 12. 2027" gives the numbers 31, 12, 2027.
DateParts partsOf(const QString& text, const QLocale& locale)
{
    DateParts parts;
    QString date = text.trimmed();
    // A time of day at the end: "10:30", "10:30:15", after a blank or ISO's T.
    static const QRegularExpression timeAtEnd(
        QStringLiteral("(?:^|[\\sT])(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)?\\s*$"));
    if (const QRegularExpressionMatch m = timeAtEnd.match(date); m.hasMatch()) {
        // Seconds that were not written come as an empty capture, which toInt reads as 0. An hour
        // such as 25 makes the time invalid, and parseDateIn then refuses the whole text.
        parts.time = QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        parts.timeValid = parts.time.isValid();
        // The cut takes ISO's T along with the time; left in place it would count as a word.
        date.truncate(m.capturedStart());
    }
    qsizetype i = 0;
    while (i < date.size()) {
        const QChar c = date.at(i);
        if (c.digitValue() >= 0) {
            DateParts::Number n;
            // Nine digits are the most that surely fit an int. A longer run goes on as a further
            // number.
            while (i < date.size() && date.at(i).digitValue() >= 0 && n.digits < 9) {
                n.value = n.value * 10 + date.at(i).digitValue();
                ++n.digits;
                ++i;
            }
            parts.numbers << n;
        } else if (c.isLetter()) {
            const qsizetype start = i;
            while (i < date.size() && date.at(i).isLetter())
                ++i;
            if (const int month = monthNamed(date.mid(start, i - start), locale); month && !parts.namedMonth)
                parts.namedMonth = month;
            else
                parts.otherWords = true;
        } else
            ++i;
    }
    return parts;
}

// Goes by the digits written, not the value: "49" gives 2049 and "50" gives 1950, while "0050"
// stays the year 50.
int fullYear(const DateParts::Number& year)
{
    if (year.digits > 2)
        return year.value;
    // Two digits: this century's or the last's, whichever is nearer.
    return year.value < 50 ? 2000 + year.value : 1900 + year.value;
}

}

DateOrder dateOrderNamed(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("dmy"))
        return DateOrder::DayMonthYear;
    if (n == QLatin1String("mdy"))
        return DateOrder::MonthDayYear;
    if (n == QLatin1String("ymd"))
        return DateOrder::YearMonthDay;
    return DateOrder::Unknown;
}

DateOrder dateOrderOf(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // A part the format lacks has position -1, hence the tests for it below. "M/d/yy" gives m=0,
    // d=2, y=5 and so month first.
    const qsizetype d = format.indexOf(u'd'), m = format.indexOf(u'M'), y = format.indexOf(u'y');
    if (y >= 0 && (d < 0 || y < d) && (m < 0 || y < m))
        return DateOrder::YearMonthDay;
    if (m >= 0 && d >= 0 && m < d)
        return DateOrder::MonthDayYear;
    return DateOrder::DayMonthYear;
}

// Counts a date of three numbers when one of them can stand in one place only: 31/12/2027 speaks
// for day first, 12/31/2027 for month first. 01/02/2028 and the impossible 31/31/2027 count for
// nothing.
void DateEvidence::see(const QString& text)
{
    const DateParts parts = partsOf(text, QLocale::c());
    if (parts.namedMonth || parts.numbers.size() != 3)
        return;
    const auto& n = parts.numbers;
    if (n[0].digits > 2)
        ++m_yearFirst;
    else if (n[0].value > 12 && n[1].value <= 12)
        ++m_dayFirst;
    else if (n[1].value > 12 && n[0].value <= 12)
        ++m_monthFirst;
}

DateOrder DateEvidence::decided() const
{
    if (m_dayFirst > m_monthFirst)
        return DateOrder::DayMonthYear;
    if (m_monthFirst > m_dayFirst)
        return DateOrder::MonthDayYear;
    // Here the two counts are equal. Dates that start with a long year give way to day-first or
    // month-first ones, since parseDateIn recognises them under whatever order is decided. A tie
    // above zero stays Unknown.
    if (m_dayFirst == 0 && m_yearFirst > 0)
        return DateOrder::YearMonthDay;
    return DateOrder::Unknown;
}

std::optional<double> parseDateIn(const QString& text, DateOrder order, const QLocale& locale)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    const DateParts parts = partsOf(text, locale);
    if (!parts.timeValid)
        return std::nullopt;
    const auto& n = parts.numbers;
    // Stays invalid unless one of the shapes below fits, so a text of another shape is refused at
    // the end.
    QDate day;
    // With two short numbers, the one with more digits is the year: "27 Jan 4" is 4 January 2027.
    // With equal counts the day comes first, so "04 Jan 27" is that day too.
    if (parts.namedMonth && n.size() == 2) {
        // "4 Jan 2027", "Jan 4, 2027", "2027 Jan 4": the longer number is the year.
        const bool yearFirst = n[0].digits > 2 || (n[1].digits <= 2 && n[0].digits > n[1].digits);
        const auto& year = yearFirst ? n[0] : n[1];
        const auto& dayOfMonth = yearFirst ? n[1] : n[0];
        day = QDate(fullYear(year), parts.namedMonth, dayOfMonth.value);
    } else if (!parts.namedMonth && !parts.otherWords && n.size() == 1 && n[0].digits == 4
               && parts.time == QTime(0, 0)) {
        // Four digits below 1800, such as "1030", are not taken for a year.
        if (n[0].value < 1800)
            return std::nullopt;
        day = QDate(n[0].value, 12, 31);
    } else if (!parts.namedMonth && n.size() == 3) {
        // Other words do no harm in this shape: "Fri 31/12/2027" reads by its three numbers.
        if (n[0].digits > 2 || order == DateOrder::YearMonthDay)
            day = QDate(fullYear(n[0]), n[1].value, n[2].value);
        else if (order == DateOrder::MonthDayYear)
            day = QDate(fullYear(n[2]), n[0].value, n[1].value);
        else
            day = QDate(fullYear(n[2]), n[1].value, n[0].value);
    }
    // QDate also refuses days that do not exist, such as 31 February. The time is then added as a
    // fraction of a day: 10:30 is 37,800,000 ms, or 0.4375.
    if (!day.isValid())
        return std::nullopt;
    // Without a QDateTime, which would look the time zone up for each value.
    return db::toDays(day) + parts.time.msecsSinceStartOfDay() / 86400000.0;
}

namespace {

// A number's text without its sign, blanks, grouping apostrophes and
// currency; whether a currency was there.
struct NumberText {
    QString digits;
    bool negative = false;
    bool currency = false;
};

// The steps depend on their order: with currency and blanks gone first, the sign of "€ -5" stands
// at the front, where it is looked for.
NumberText numberTextOf(const QString& text)
{
    NumberText n;
    QString t = text.trimmed();
    static const QRegularExpression currency(QStringLiteral("[€$£¥]|\\bEUR\\b|\\bCHF\\b|\\bUSD\\b|\\bGBP\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (t.contains(currency)) {
        n.currency = true;
        t.remove(currency);
    }
    // These may group thousands, so "1'250.00" becomes "1250.00". Groups parted this way are not
    // checked for threes.
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{00A0}\\x{202F}'\\x{2019}]"));
    t.remove(blanks);
    // The Arabic decimal and thousands separators that some locales write.
    t.replace(QChar(0x066B), u'.');
    t.remove(QChar(0x066C));
    // The second character is the typographic minus sign. A minus elsewhere stays in the text, and
    // parseNumberIn refuses it.
    if (t.startsWith(u'-') || t.startsWith(QChar(0x2212))) {
        n.negative = true;
        t.remove(0, 1);
    } else if (t.startsWith(u'+'))
        t.remove(0, 1);
    n.digits = t;
    return n;
}

// True for an empty text, so callers test for emptiness themselves.
bool allDigits(QStringView text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// What one value says about its decimal separator, if anything.
std::optional<QChar> decimalShownBy(const NumberText& n)
{
    const QString& t = n.digits;
    const qsizetype dots = t.count(u'.'), commas = t.count(u',');
    // With both marks present the last one is the decimal: the comma in "1.250,00", the point in
    // "1,250.00".
    if (dots && commas)
        return t.lastIndexOf(u'.') > t.lastIndexOf(u',') ? QChar(u'.') : QChar(u',');
    if (dots + commas == 0)
        return std::nullopt;
    const QChar mark = dots ? QChar(u'.') : QChar(u',');
    const QChar other = dots ? QChar(u',') : QChar(u'.');
    if (dots + commas > 1)
        return other; // "1.250.000": the repeated mark groups
    // One mark alone groups only if one to three digits stand before it, not starting with 0, and
    // exactly three after it. "3,5", "0.250" and "1250.125" fail that, so their mark is the
    // decimal one.
    const qsizetype at = t.indexOf(mark);
    const QStringView before = QStringView(t).left(at), after = QStringView(t).mid(at + 1);
    if (after.size() != 3 || before.isEmpty() || before.size() > 3 || before.startsWith(u'0'))
        return mark;
    // Three digits after the one mark: a price with its currency has no
    // thousandths, so the mark groups; without one it could be either.
    if (n.currency)
        return other;
    return std::nullopt;
}

}

void DecimalEvidence::see(const QString& text)
{
    if (const std::optional<QChar> mark = decimalShownBy(numberTextOf(text)))
        ++(*mark == u'.' ? m_point : m_comma);
}

std::optional<QChar> DecimalEvidence::decided() const
{
    // Equal counts decide nothing, whether no value spoke or the values disagree evenly.
    if (m_point == m_comma)
        return std::nullopt;
    return m_point > m_comma ? QChar(u'.') : QChar(u',');
}

// Pools the counts, so the result is the same as if one object had seen both sets of values.
void DecimalEvidence::add(const DecimalEvidence& other)
{
    m_point += other.m_point;
    m_comma += other.m_comma;
}

std::optional<double> parseNumberIn(const QString& text, std::optional<QChar> decimal)
{
    const NumberText n = numberTextOf(text);
    // Blank text is 0, but a lone sign or currency is no number.
    if (n.digits.isEmpty())
        return text.trimmed().isEmpty() ? std::optional<double>(0.0) : std::nullopt;
    // A value that shows its own separator is read by it ("1.250,00" in a
    // column of "1,250.00"); the column's decides only the others.
    if (const std::optional<QChar> own = decimalShownBy(n))
        decimal = own;
    else if (!decimal && (n.digits.contains(u'.') || n.digits.contains(u',')))
        return std::nullopt; // "1.250": 1250 or 1.25, and nothing says which
    // Only a text without point or comma gets here undecided, so the choice does not affect its
    // value.
    if (!decimal)
        decimal = u'.';
    const QChar group = *decimal == u'.' ? QChar(u',') : QChar(u'.');
    const QStringList halves = n.digits.split(*decimal);
    // value(1) is empty when there is no decimal part, and that passes. A grouping mark after the
    // decimal one is refused here.
    if (halves.size() > 2 || !allDigits(halves.value(1)))
        return std::nullopt;
    QString whole;
    const QStringList groups = halves.at(0).split(group);
    for (int i = 0; i < groups.size(); ++i) {
        const QString& g = groups.at(i);
        // A lone group may have any length or be empty, as in ",5". Otherwise the first has one to
        // three digits and the others exactly three: "1.25,000" splits into 1 and 25 and is
        // refused.
        if (!allDigits(g) || (groups.size() > 1 && (i == 0 ? g.isEmpty() || g.size() > 3 : g.size() != 3)))
            return std::nullopt;
        whole += g;
    }
    if (whole.isEmpty() && halves.value(1).isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = (whole.isEmpty() ? QStringLiteral("0") : whole)
                             .append(halves.size() > 1 ? u'.' + halves.at(1) : QString())
                             .toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return n.negative ? -value : value;
}

}
