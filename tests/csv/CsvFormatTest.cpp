/*
 * Checks CSV text in both directions, from values to quoted fields and from raw bytes back to
 * records, numbers, dates and booleans. Most tests come in pairs: Qt Test runs the _data()
 * function first, then calls the test of the same name once per row, and QFETCH finds the columns
 * by name and type, so a column must be renamed in both places. The lower tests feed single texts
 * to the parsing functions or whole texts to CsvParser, while encodings() goes through CsvSource,
 * which starts from bytes. The evidence tests cover the step between: a column's values are shown
 * one by one to an object that settles the decimal separator or the date order, and parsing takes
 * such a setting as an argument. Locales are passed explicitly where they matter, so the results
 * do not depend on the machine.
 */
#include "TestMain.h"

#include "core/Errors.h"
#include "data/ColumnReading.h"
#include "data/CsvFormat.h"
#include "data/CsvReader.h"
#include "db/DateValue.h"

#include <QDate>
#include <QTest>

// records() keeps its expected rows in a test column of this type, and addColumn and QFETCH need a
// type known to Qt's meta-type system.
Q_DECLARE_METATYPE(QList<QStringList>)

// Writing and reading the fields of a CSV file, without a database.
class CsvFormatTest : public QObject {
    Q_OBJECT

private slots:
    // The field column is the result with the spreadsheet guard on. The unguarded form has no
    // column of its own; quoting() checks it by its start and by reading it back.
    void quoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Barolo"
                               << ","
                               << "Barolo";
        QTest::newRow("separator") << "Rosso, fermo"
                                   << ","
                                   << "\"Rosso, fermo\"";
        // Same text as the row before, but under a semicolon the comma is ordinary, so no quotes
        // are added.
        QTest::newRow("other separator left") << "Rosso, fermo"
                                              << ";"
                                              << "Rosso, fermo";
        QTest::newRow("semicolon") << "a;b"
                                   << ";"
                                   << "\"a;b\"";
        // Inner quotes are doubled. The three at the end are the doubled quote after Nova and the
        // one closing the field.
        QTest::newRow("quote") << "Ca' \"Nova\""
                               << ","
                               << "\"Ca' \"\"Nova\"\"\"";
        QTest::newRow("line break") << "one\ntwo"
                                    << ","
                                    << "\"one\ntwo\"";
        QTest::newRow("carriage return") << "one\rtwo"
                                         << ","
                                         << "\"one\rtwo\"";
        // The guard is an apostrophe placed inside the quotes, and it brings quotes along even
        // where no separator or line break asks for them, as in the next row.
        QTest::newRow("formula =") << "=HYPERLINK(\"x\")"
                                   << ","
                                   << "\"'=HYPERLINK(\"\"x\"\")\"";
        QTest::newRow("formula +") << "+39 06"
                                   << ","
                                   << "\"'+39 06\"";
        QTest::newRow("formula -") << "-2+3"
                                   << ";"
                                   << "\"'-2+3\"";
        QTest::newRow("formula @") << "@SUM(A1)"
                                   << ","
                                   << "\"'@SUM(A1)\"";
        QTest::newRow("formula tab") << "\t=1"
                                     << ","
                                     << "\"'\t=1\"";
        // The position decides: an equals sign after other text starts no formula, so the field
        // stays bare.
        QTest::newRow("inner = is text") << "a=b"
                                         << ","
                                         << "a=b";
        // Leading blanks do not hide a formula; the apostrophe goes before the blank, which is
        // kept.
        QTest::newRow("formula after blanks") << " =1+1"
                                              << ","
                                              << "\"' =1+1\"";
        // A text with an apostrophe of its own gets a second one, so that reading, which takes one
        // off, returns the original. The next row shows that this does not depend on a formula
        // sign following.
        QTest::newRow("own apostrophe kept") << "'=x"
                                             << ","
                                             << "\"''=x\"";
        QTest::newRow("apostrophe before a word") << "'tis"
                                                  << ","
                                                  << "\"''tis\"";
    }
    void quoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, field);
        // Guarded for a spreadsheet; plain, the text is written as it is.
        for (const bool guard : {true, false}) {
            const QString written = data::csvQuoted(text, separator.front(), guard);
            if (guard)
                QCOMPARE(written, field);
            else
                QVERIFY2(!written.startsWith("\"'") || text.startsWith('\''), qPrintable(written));
            // Read back, every one is the text again.
            data::CsvParser parser(written + "\n", separator.front());
            data::CsvRecord record;
            QVERIFY(parser.next(record));
            // Comparing the whole list also proves that the text came back as one field, not split
            // at a separator inside it.
            QCOMPARE(record.fields, QStringList{text});
        }
    }

    void valuesInBothFlavours()
    {
        const data::CsvFlavour plain = data::CsvFlavour::plain();
        const data::CsvFlavour italian = data::CsvFlavour::spreadsheet(QLocale(QLocale::Italian, QLocale::Italy));
        const data::CsvFlavour american = data::CsvFlavour::spreadsheet(
            QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(plain.separator, QChar(u','));
        QVERIFY(!plain.byteOrderMark);
        // The comma is already the Italian decimal point, so fields are parted by semicolons; the
        // American flavour can keep the comma.
        QCOMPARE(italian.separator, QChar(u';'));
        QCOMPARE(italian.decimalPoint, QChar(u','));
        QVERIFY(italian.byteOrderMark);
        QCOMPARE(american.separator, QChar(u','));

        using db::FieldKind;
        // Dates travel as a count of days in a double, with the time as the fraction: adding 0.5
        // below gives noon.
        const double day = db::toDays(QDate(2031, 3, 9));
        QCOMPARE(data::csvField(12.5, FieldKind::Float, plain), QString("12.5"));
        QCOMPARE(data::csvField(12.5, FieldKind::Float, italian), QString("12,5"));
        QCOMPARE(data::csvField(-3.0, FieldKind::Float, plain), QString("-3"));
        // Large values are written out in digits, not as 1e+06.
        QCOMPARE(data::csvField(1e6, FieldKind::Float, plain), QString("1000000"));
        // The sum is 0.30000000000000004 in binary floating point. QCOMPARE on doubles allows a
        // relative difference of about 1e-12, so the text must carry at least that much precision.
        QCOMPARE(data::csvField(0.1 + 0.2, FieldKind::Float, plain).toDouble(), 0.1 + 0.2);
        // A null value becomes an empty field, which stays distinct from a written 0.
        QCOMPARE(data::csvField(QVariant(), FieldKind::Float, plain), QString());
        QCOMPARE(data::csvField(day, FieldKind::DateTime, plain), QString("2031-03-09"));
        QCOMPARE(data::csvField(day, FieldKind::DateTime, italian), QString("09/03/2031"));
        QCOMPARE(data::csvField(day, FieldKind::DateTime, american), QString("3/9/2031"));
        QCOMPARE(data::csvField(day + 0.5, FieldKind::DateTime, plain), QString("2031-03-09 12:00:00"));
        // Day zero stands for no date and is written as an empty field, not as a calendar day.
        QCOMPARE(data::csvField(0.0, FieldKind::DateTime, plain), QString());
        // Yes/no as Calc reads it in any language for a spreadsheet, as words plain.
        QCOMPARE(data::csvField(true, FieldKind::Boolean, plain), QString("TRUE"));
        QCOMPARE(data::csvField(true, FieldKind::Boolean, italian), QString("1"));
        QCOMPARE(data::csvField(false, FieldKind::Boolean, american), QString("0"));
        QCOMPARE(data::csvField(QString("=1+1"), FieldKind::Text, italian), QString("\"'=1+1\""));
        // The guard follows the flavour: plain output keeps the formula text unchanged, so a
        // program reading it gets no added apostrophe.
        QCOMPARE(data::csvField(QString("=1+1"), FieldKind::Text, plain), QString("=1+1"));
        QCOMPARE(data::csvField(QString("-5 °C"), FieldKind::Text, plain), QString("-5 °C"));
    }

    // The decimal column is what the rest of the file has already settled about its separator; the
    // same text can give different values, or be refused, depending on it.
    void readingNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decimal"); // "" for none decided
        QTest::addColumn<QString>("value");   // "" for refused
        // An empty cell counts as zero and is not refused, hence "0" here and not "".
        QTest::newRow("empty") << ""
                               << ""
                               << "0";
        // With both separators present the last one is the decimal: in 1.234,50 the point groups
        // and the comma starts the decimals. The currency sign and the outer blanks are dropped.
        QTest::newRow("euro grouping") << " € 1.234,50 "
                                       << ""
                                       << "1234.5";
        QTest::newRow("dollar grouping") << "$1,234.50"
                                         << ""
                                         << "1234.5";
        QTest::newRow("blank grouping") << "1 234,5"
                                        << ","
                                        << "1234.5";
        QTest::newRow("negative") << "-7"
                                  << ""
                                  << "-7";
        QTest::newRow("not a number") << "abc"
                                      << ""
                                      << "";
        QTest::newRow("commas everywhere") << "1,2,3"
                                           << ""
                                           << "";
        QTest::newRow("infinite") << "inf"
                                  << ""
                                  << "";
        // Too big for a double; the value is refused and does not become infinity.
        QTest::newRow("too large") << "1e999"
                                   << ""
                                   << "";
        // This could be 1250 or 1.25, and nothing in the file decides, so it is refused. The next
        // two rows settle the same text either way.
        QTest::newRow("three decimals, undecided") << "1.250"
                                                   << ""
                                                   << "";
        QTest::newRow("three decimals, comma file") << "1.250"
                                                    << ","
                                                    << "1250";
        QTest::newRow("three decimals, point file") << "1.250"
                                                    << "."
                                                    << "1.25";
        QTest::newRow("English thousands") << "3,250"
                                           << "."
                                           << "3250";
        // One digit after the point cannot be a thousands group, so the point is read as decimal
        // although the file uses commas.
        QTest::newRow("a value's own separator") << "12.5"
                                                 << ","
                                                 << "12.5";
        QTest::newRow("grouping where comma decides") << "12.500.000"
                                                      << ","
                                                      << "12500000";
        // The middle group has two digits, so the points cannot be grouping, and a number cannot
        // have two decimal points.
        QTest::newRow("grouping not in threes") << "1.25.000"
                                                << ""
                                                << "";
        // Three digits follow the comma, but no thousands grouping starts with a lone zero, so
        // this is decimal even without evidence.
        QTest::newRow("leading zero is decimal") << "0,125"
                                                 << ""
                                                 << "0.125";
        // Without the euro sign this text is refused as undecided; with it, the three digits after
        // the point are taken as thousands.
        QTest::newRow("euro sign, thousands") << "€ 1.250"
                                              << ""
                                              << "1250";
        QTest::newRow("Arabic decimal") << "12\u066B5"
                                        << ""
                                        << "12.5";
    }
    void readingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, decimal);
        QFETCH(QString, value);
        const auto read = data::parseNumberIn(text,
                                              decimal.isEmpty() ? std::nullopt : std::optional<QChar>(decimal[0]));
        // A refusal becomes an empty string and a zero becomes "0", so the two cannot be confused.
        // Fifteen digits keep 12500000 free of an exponent.
        QCOMPARE(read ? QString::number(*read, 'g', 15) : QString(), value);
    }

    void decimalEvidence()
    {
        data::DecimalEvidence column;
        // None of these decides: 1.250 fits both readings, 3 has no separator and the last is
        // empty.
        for (const char* text : {"1.250", "3", ""})
            column.see(text);
        QVERIFY(!column.decided());
        // A single digit after the comma rules out thousands, so this one value settles the
        // column.
        column.see("3,5");
        QCOMPARE(column.decided(), QChar(u','));
        data::DecimalEvidence english;
        english.see("1,250.00");
        QCOMPARE(english.decided(), QChar(u'.'));
    }

    // The order is held as an int and cast back in readingDates(), which spares the enum a
    // meta-type declaration.
    void readingDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("day"); // "" for refused
        using O = data::DateOrder;
        QTest::newRow("empty") << "" << int(O::DayMonthYear) << "";
        QTest::newRow("day first") << "01/02/2028" << int(O::DayMonthYear) << "2028-02-01";
        QTest::newRow("month first") << "01/02/2028" << int(O::MonthDayYear) << "2028-01-02";
        QTest::newRow("year first, whatever the order") << "2028-02-01" << int(O::MonthDayYear) << "2028-02-01";
        // A bare year becomes 31 December, not 1 January, whatever uses the date afterwards.
        QTest::newRow("year alone: its last day") << "2030" << int(O::DayMonthYear) << "2030-12-31";
        QTest::newRow("dots") << "31.12.2030" << int(O::DayMonthYear) << "2030-12-31";
        QTest::newRow("two-digit year") << "09/03/31" << int(O::DayMonthYear) << "2031-03-09";
        QTest::newRow("no such day") << "31/02/2030" << int(O::DayMonthYear) << "";
        QTest::newRow("a word") << "soon" << int(O::DayMonthYear) << "";
        // Four digits are not enough: the year itself must be plausible, and 42 is refused.
        QTest::newRow("year 42") << "0042" << int(O::DayMonthYear) << "";
        QTest::newRow("C locale") << "4 Jan 2027" << int(O::DayMonthYear) << "2027-01-04";
        QTest::newRow("C locale with a time") << "4 Jan 2027 10:30:00" << int(O::DayMonthYear) << "2027-01-04 10:30";
        QTest::newRow("Slovak") << "31. 12. 2027" << int(O::DayMonthYear) << "2027-12-31";
        QTest::newRow("Korean") << "2027. 12. 31." << int(O::YearMonthDay) << "2027-12-31";
        QTest::newRow("ISO with T") << "2031-03-09T12:00:00" << int(O::DayMonthYear) << "2031-03-09 12:00";
        // An impossible hour refuses the whole value; the valid date in front of it is not kept on
        // its own.
        QTest::newRow("bad time") << "09/03/2031 25:00" << int(O::DayMonthYear) << "";
    }
    void readingDates()
    {
        QFETCH(QString, text);
        QFETCH(int, order);
        QFETCH(QString, day);
        const auto read = data::parseDateIn(text, data::DateOrder(order), QLocale::c());
        QString got;
        // A refusal and day zero both end as an empty string here, so a row expecting "" does not
        // tell them apart.
        if (read && *read != 0) {
            const QDateTime at = db::fromDays(*read);
            // The time is added when it is not midnight, and without seconds: 10:30:00 is compared
            // as " 10:30".
            got = at.date().toString(Qt::ISODate) + (at.time() == QTime(0, 0) ? "" : at.time().toString(" HH:mm"));
        }
        QCOMPARE(got, day);
    }

    void dateEvidence()
    {
        data::DateEvidence column;
        // Both numbers are 12 or less, so either could be the month. In the next value 31 can only
        // be a day, which settles the order for the column.
        column.see("01/02/2028");
        QCOMPARE(column.decided(), data::DateOrder::Unknown);
        column.see("31/12/2027");
        QCOMPARE(column.decided(), data::DateOrder::DayMonthYear);
        data::DateEvidence us;
        us.see("12/31/2035");
        QCOMPARE(us.decided(), data::DateOrder::MonthDayYear);
        QCOMPARE(data::dateOrderOf(QLocale(QLocale::English, QLocale::UnitedStates)), data::DateOrder::MonthDayYear);
        QCOMPARE(data::dateOrderOf(QLocale(QLocale::Hungarian)), data::DateOrder::YearMonthDay);
        QCOMPARE(data::dateOrderNamed("mdy"), data::DateOrder::MonthDayYear);
        QCOMPARE(data::parseCsvBoolean("Sì"), true);
        QCOMPARE(data::parseCsvBoolean("FALSO"), false);
        // An empty cell reads as no and is not an error.
        QCOMPARE(data::parseCsvBoolean(""), false);
        QVERIFY(!data::parseCsvBoolean("maybe"));
    }

    // The lines column gives the line on which a record starts, counted from 1 in the text, not
    // the number of the record.
    void records_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("fields"); // {"!"} for a refused record
        QTest::addColumn<QList<int>>("lines");
        using L = QList<QStringList>;
        QTest::newRow("simple") << "a,b\n1,2\n" << L{{"a", "b"}, {"1", "2"}} << QList<int>{1, 2};
        QTest::newRow("crlf, no last end") << "a,b\r\n1,2" << L{{"a", "b"}, {"1", "2"}} << QList<int>{1, 2};
        QTest::newRow("blank lines passed") << "a\n\n\r\nb\n" << L{{"a"}, {"b"}} << QList<int>{1, 4};
        QTest::newRow("empty fields") << ",,\n" << L{{"", "", ""}} << QList<int>{1};
        QTest::newRow("quoted break counts lines") << "\"x\ny\",z\nw\n" << L{{"x\ny", "z"}, {"w"}} << QList<int>{1, 3};
        QTest::newRow("doubled quote") << "\"a\"\"b\",c\n" << L{{"a\"b", "c"}} << QList<int>{1};
        // A quote opens a quoted field only at the field's start; after the 5 it is plain text.
        QTest::newRow("quote inside a field") << "5\" disk,x\n" << L{{"5\" disk", "x"}} << QList<int>{1};
        QTest::newRow("quote never closed") << "a,b\n\"c,d\ne,f\n"
                                            << L{{"a", "b"}, {"!"}, {"e", "f"}} << QList<int>{1, 2, 3};
        QTest::newRow("text after a closing quote") << "a,b\n\"a\"b,c\nd,e\n"
                                                    << L{{"a", "b"}, {"!"}, {"d", "e"}} << QList<int>{1, 2, 3};
        QTest::newRow("a later quote closes it")
            << "a,b\n\"c,d\ne,f\n\"g\",h\n"
            << L{{"a", "b"}, {"!"}, {"e", "f"}, {"g", "h"}} << QList<int>{1, 2, 3, 4};
        QTest::newRow("fields of another count") << "a,b\n\"c\nd\"\n"
                                                 << L{{"a", "b"}, {"!"}, {"d\""}} << QList<int>{1, 2, 3};
        // Ten characters over the limit, built from the parser's own constant so that the rows
        // stay valid when it changes.
        const QString longLine = QString(data::CsvParser::kMaxRecordChars + 10, u'x');
        QTest::newRow("line too long") << "a\n" + longLine + "\nb\n" << L{{"a"}, {"!"}, {"b"}} << QList<int>{1, 2, 3};
        QTest::newRow("long quoted line") << "a\n\"" + longLine + "\nb\n"
                                          << L{{"a"}, {"!"}, {"b"}} << QList<int>{1, 2, 3};
    }
    void records()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, fields);
        QFETCH(QList<int>, lines);
        data::CsvParser parser(text, u',');
        // The expected count matters for records that run over several lines; single-line records
        // with one or three fields in the rows above are still accepted.
        parser.expectFields(2);
        data::CsvRecord record;
        QList<QStringList> got;
        QList<int> gotLines;
        while (parser.next(record)) {
            // next() returns true for a refused record too, so a bad line does not end the loop.
            // The marker takes the place of its fields, which are not compared.
            got << (record.refused() ? QStringList{"!"} : record.fields);
            gotLines << record.line;
        }
        QCOMPARE(got, fields);
        QCOMPARE(gotLines, lines);
    }

    void separatorGuess_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::newRow("comma") << "a,b,c\n1,2,3\n"
                               << ",";
        // Commas are here as well, but their number changes from line to line (0, 2, 1), while
        // there are two semicolons on every line.
        QTest::newRow("semicolon with decimal commas") << "a;b;c\n1,5;2,5;3\n4;5;6,1\n"
                                                       << ";";
        QTest::newRow("tab") << "a\tb\n1\t2\n"
                             << "\t";
        QTest::newRow("bar") << "a|b\n1|2\n"
                             << "|";
        QTest::newRow("quoted commas do not count") << "a;b\n\"x, y, z\";2\n\"p, q\";3\n"
                                                    << ";";
        // With no candidate in the text the guess falls back to the comma.
        QTest::newRow("one column") << "name\nBarolo\n"
                                    << ",";
    }
    void separatorGuess()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QCOMPARE(data::guessCsvSeparator(text), separator.front());
    }

    void encodings()
    {
        const QString wine = QStringLiteral("Nebbiolo d'Alba, Caffè €");
        // The extra line gives the source a row below the header. The sample contains a comma, so
        // joining the header with one restores the text if it was split there.
        const auto read = [](const QByteArray& bytes) {
            data::CsvSource source(bytes + "\n1\n", "f");
            return std::make_pair(source.header().join(','), data::encodingName(source.encoding()));
        };
        QCOMPARE(read("\xEF\xBB\xBF" + wine.toUtf8()).first, wine);
        QCOMPARE(read(wine.toUtf8()).second, QString("UTF-8"));
        // Byte E8 followed by a blank is not valid UTF-8, which rules that encoding out. Byte 80
        // is the euro sign in Windows-1252 but a control character in Latin-1, so it tells those
        // two apart.
        const QByteArray ansi = "Nebbiolo d'Alba, Caff\xE8 \x80";
        QCOMPARE(read(ansi), std::make_pair(wine, QString("Windows-1252")));
        // FF FE is the byte order mark of little-endian UTF-16, so the loop writes the low byte of
        // each character first.
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : wine + "\n1\n")
            utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
        QCOMPARE(data::CsvSource(utf16, "f").header().join(','), wine);
        // A character split between two pieces of a large file stays whole.
        QByteArray large = "Wine\n";
        while (large.size() < 600 * 1024)
            large += "Caffè\n";
        data::CsvSource pieces(large, "f");
        data::SourceRow row;
        int rows = 0;
        // A character broken at a piece boundary would change its cell, and the count would fall
        // short.
        while (pieces.next(row))
            rows += row.cells.value(0).toString() == QStringLiteral("Caffè") ? 1 : 0;
        // The header takes 5 bytes and each row 7, since è is two bytes in UTF-8: the text ends at
        // 614402 bytes, which makes 87771 rows.
        QCOMPARE(rows, int((large.size() - 5) / 7));
        // Not text: nul bytes, or control characters all over.
        for (const QByteArray& binary : {QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), QByteArray(4000, '\x01')}) {
            try {
                // The constructor itself must throw, before any row is asked for; QFAIL is reached
                // when it does not.
                data::CsvSource(binary, "picture.png");
                QFAIL("binary taken as text");
            } catch (const AppError& e) {
                // The token identifies the error whatever the wording of its message; the message
                // is checked just for the file's name.
                QCOMPARE(e.text().token(), QString("[CSV_NON_TESTO]"));
                QVERIFY(e.message().contains("picture.png"));
            }
        }
        try {
            // With one argument the source opens a path, while the calls above hand over bytes and
            // a name to show in errors.
            data::CsvSource("/nonexistent/cellar.csv");
            QFAIL("a missing file read");
        } catch (const AppError& e) {
            QVERIFY(e.message().contains("/nonexistent/cellar.csv"));
        }
    }

private:
    static double day2031() { return db::toDays(QDate(2031, 3, 9)); }
};

ENOCELL_TEST(CsvFormatTest)
#include "CsvFormatTest.moc"
