/*
 * Covers the CSV layer value by value: quoting a field, writing numbers, dates and booleans in
 * each flavour, reading them back, splitting text into records, guessing the separator and
 * decoding bytes. Where both directions exist, what was written is read again and must give the
 * value it came from. Records are tested together with their line numbers, because refusals are
 * reported by line.
 */
#include "TestMain.h"

#include "core/Errors.h"
#include "data/CsvFormat.h"
#include "data/CsvReader.h"
#include "db/DateValue.h"

#include <QDate>
#include <QTest>

// Lets a list of records travel through QVariant as a column of test data, as records_data needs.
// The macro has to stand outside any namespace or class.
Q_DECLARE_METATYPE(QList<QStringList>)

// Writing and reading the fields of a CSV file, without a database.
class CsvFormatTest : public QObject {
    Q_OBJECT

private slots:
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
        // Only the separator in use calls for quotes; a comma is ordinary text in a file separated
        // by semicolons.
        QTest::newRow("other separator left") << "Rosso, fermo"
                                              << ";"
                                              << "Rosso, fermo";
        QTest::newRow("semicolon") << "a;b"
                                   << ";"
                                   << "\"a;b\"";
        // Quotes inside the text are doubled and the whole field is put in quotes, so that a
        // reader can tell them from the closing one.
        QTest::newRow("quote") << "Ca' \"Nova\""
                               << ","
                               << "\"Ca' \"\"Nova\"\"\"";
        QTest::newRow("line break") << "one\ntwo"
                                    << ","
                                    << "\"one\ntwo\"";
        QTest::newRow("carriage return") << "one\rtwo"
                                         << ","
                                         << "\"one\rtwo\"";
        // A spreadsheet would run text that begins like this as a formula. The apostrophe in front
        // keeps it text, and such a field is quoted even when it holds no separator.
        QTest::newRow("formula =") << "=HYPERLINK(\"x\")"
                                   << ","
                                   << "\"'=HYPERLINK(\"\"x\"\")\"";
        QTest::newRow("formula +") << "+39 06"
                                   << ","
                                   << "\"'+39 06\"";
        // This is text, so it gets the apostrophe; a negative number goes out bare, as the -3 in
        // valuesInBothFlavours shows.
        QTest::newRow("formula -") << "-2+3"
                                   << ";"
                                   << "\"'-2+3\"";
        QTest::newRow("formula @") << "@SUM(A1)"
                                   << ","
                                   << "\"'@SUM(A1)\"";
        QTest::newRow("formula tab") << "\t=1"
                                     << ","
                                     << "\"'\t=1\"";
        // Only the first character decides: an equals sign further on starts no formula.
        QTest::newRow("inner = is text") << "a=b"
                                         << ","
                                         << "a=b";
    }
    void quoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, field);
        QCOMPARE(data::csvQuoted(text, separator.front()), field);
        // Read back, every one is the text again.
        data::CsvParser parser(field + "\n", separator.front());
        data::CsvRecord record;
        QVERIFY(parser.next(record));
        // One field shows that no separator or line break within the quotes has split the text.
        QCOMPARE(record.fields.size(), 1);
        // The parser takes off the quotes and csvFieldText the apostrophe: "'+39 06" in quotes
        // becomes '+39 06 and then +39 06.
        QCOMPARE(data::csvFieldText(record.fields.first()), text);
    }

    void valuesInBothFlavours()
    {
        const data::CsvFlavour plain = data::CsvFlavour::plain();
        const data::CsvFlavour italian = data::CsvFlavour::spreadsheet(QLocale(QLocale::Italian, QLocale::Italy));
        const data::CsvFlavour american = data::CsvFlavour::spreadsheet(
            QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(plain.separator, QChar(u','));
        QVERIFY(!plain.byteOrderMark);
        // The decimal sign is a comma here, so a comma between fields would make 12,5 look like
        // two of them.
        QCOMPARE(italian.separator, QChar(u';'));
        QCOMPARE(italian.decimalPoint, QChar(u','));
        QVERIFY(italian.byteOrderMark);
        QCOMPARE(american.separator, QChar(u','));

        using db::FieldKind;
        // Dates are counted in days, with the time of day as the fraction: day + 0.5 below is
        // noon.
        const double day = db::toDays(QDate(2031, 3, 9));
        QCOMPARE(data::csvField(12.5, FieldKind::Float, plain), QString("12.5"));
        QCOMPARE(data::csvField(12.5, FieldKind::Float, italian), QString("12,5"));
        QCOMPARE(data::csvField(-3.0, FieldKind::Float, plain), QString("-3"));
        // Written out in full, without an exponent.
        QCOMPARE(data::csvField(1e6, FieldKind::Float, plain), QString("1000000"));
        // The sum is not exactly 0.3 in binary, so the text is turned back into a number and
        // compared as one instead of being spelled out here.
        QCOMPARE(data::csvField(0.1 + 0.2, FieldKind::Float, plain).toDouble(), 0.1 + 0.2);
        QCOMPARE(data::csvField(QVariant(), FieldKind::Float, plain), QString());
        QCOMPARE(data::csvField(day, FieldKind::DateTime, plain), QString("2031-03-09"));
        QCOMPARE(data::csvField(day, FieldKind::DateTime, italian), QString("09/03/2031"));
        QCOMPARE(data::csvField(day, FieldKind::DateTime, american), QString("3/9/2031"));
        QCOMPARE(data::csvField(day + 0.5, FieldKind::DateTime, plain), QString("2031-03-09 12:00:00"));
        // Zero stands for no date and is written as an empty field, which parseCsvDate reads as
        // zero again.
        QCOMPARE(data::csvField(0.0, FieldKind::DateTime, plain), QString());
        QCOMPARE(data::csvField(true, FieldKind::Boolean, plain), QString("TRUE"));
        QCOMPARE(data::csvField(QString("=1+1"), FieldKind::Text, italian), QString("\"'=1+1\""));

        // What either flavour writes reads back as the same value.
        const QLocale it(QLocale::Italian, QLocale::Italy);
        // The locale decides the order of day and month: 09/03 in Italian and 3/9 in American
        // English are both the ninth of March.
        QCOMPARE(data::parseCsvDate("09/03/2031", it), day);
        QCOMPARE(data::parseCsvDate("3/9/2031", QLocale(QLocale::English, QLocale::UnitedStates)), day);
        QCOMPARE(data::parseCsvDate("2031-03-09 12:00:00", it), day + 0.5);
        QCOMPARE(data::parseCsvNumber("12,5"), 12.5);
    }

    void readingValues()
    {
        const QLocale it(QLocale::Italian, QLocale::Italy);
        // An empty field is valid and gives zero, while text that is no number gives no value at
        // all, so a caller can tell the two apart.
        QCOMPARE(data::parseCsvNumber(""), 0.0);
        // When point and comma both occur, the later one is the decimal sign: 1.234,50 and
        // 1,234.50 both give 1234.5.
        QCOMPARE(data::parseCsvNumber(" € 1.234,50 "), 1234.5);
        QCOMPARE(data::parseCsvNumber("$1,234.50"), 1234.5);
        QCOMPARE(data::parseCsvNumber("1 234,5"), 1234.5);
        QCOMPARE(data::parseCsvNumber("-7"), -7.0);
        QVERIFY(!data::parseCsvNumber("abc"));
        // Two commas cannot both be decimal signs, and the digits between them do not form groups
        // of three.
        QVERIFY(!data::parseCsvNumber("1,2,3"));
        QVERIFY(!data::parseCsvNumber("inf"));
        // Too large for a double. Like inf, it is refused and not passed on as infinity.
        QVERIFY(!data::parseCsvNumber("1e999"));
        QCOMPARE(data::parseCsvDate("", it), 0.0);
        // A bare year means its last day.
        QCOMPARE(data::parseCsvDate("2030", it), db::toDays(QDate(2030, 12, 31)));
        QCOMPARE(data::parseCsvDate("31.12.2030", it), db::toDays(QDate(2030, 12, 31)));
        // A year of two digits is taken into this century: 31 becomes 2031.
        QCOMPARE(data::parseCsvDate("09/03/31", it), day2031());
        QVERIFY(!data::parseCsvDate("31/02/2030", it));
        QVERIFY(!data::parseCsvDate("soon", it));
        // Four digits alone are not enough to be taken as a year.
        QVERIFY(!data::parseCsvDate("0042", it));
        QCOMPARE(data::parseCsvBoolean("Sì"), true);
        QCOMPARE(data::parseCsvBoolean("FALSE"), false);
        QCOMPARE(data::parseCsvBoolean(""), false);
        QVERIFY(!data::parseCsvBoolean("maybe"));
    }

    void records_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("fields"); // {"!"} for a refused record
        // The line on which each record starts, counted from 1.
        QTest::addColumn<QList<int>>("lines");
        using L = QList<QStringList>;
        QTest::newRow("simple") << "a,b\n1,2\n" << L{{"a", "b"}, {"1", "2"}} << QList<int>{1, 2};
        QTest::newRow("crlf, no last end") << "a,b\r\n1,2" << L{{"a", "b"}, {"1", "2"}} << QList<int>{1, 2};
        QTest::newRow("blank lines passed") << "a\n\n\r\nb\n" << L{{"a"}, {"b"}} << QList<int>{1, 4};
        QTest::newRow("empty fields") << ",,\n" << L{{"", "", ""}} << QList<int>{1};
        QTest::newRow("quoted break counts lines") << "\"x\ny\",z\nw\n" << L{{"x\ny", "z"}, {"w"}} << QList<int>{1, 3};
        QTest::newRow("doubled quote") << "\"a\"\"b\",c\n" << L{{"a\"b", "c"}} << QList<int>{1};
        // A quote opens a quoted field only at the start of that field; here it is an ordinary
        // character.
        QTest::newRow("quote inside a field") << "5\" disk,x\n" << L{{"5\" disk", "x"}} << QList<int>{1};
        QTest::newRow("quote never closed") << "a,b\n\"c,d\ne,f\n"
                                            << L{{"a", "b"}, {"!"}, {"e", "f"}} << QList<int>{1, 2, 3};
        // Ten characters over the limit, so the record must be refused whatever else it holds.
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
        data::CsvRecord record;
        QList<QStringList> got;
        QList<int> gotLines;
        while (parser.next(record)) {
            // A refused record is compared by a mark alone, so the test does not depend on what
            // its fields hold.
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
        // Commas occur too, but in uneven numbers: none, two and one to a line, against two
        // semicolons on each.
        QTest::newRow("semicolon with decimal commas") << "a;b;c\n1,5;2,5;3\n4;5;6,1\n"
                                                       << ";";
        QTest::newRow("tab") << "a\tb\n1\t2\n"
                             << "\t";
        QTest::newRow("bar") << "a|b\n1|2\n"
                             << "|";
        QTest::newRow("quoted commas do not count") << "a;b\n\"x, y, z\";2\n\"p, q\";3\n"
                                                    << ";";
        // With no separator in sight the guess falls back to the comma.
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
        // The byte order mark tells the encoding and must not end up in the text.
        QCOMPARE(data::decodeCsvText("\xEF\xBB\xBF" + wine.toUtf8(), "f").text, wine);
        QCOMPARE(data::decodeCsvText(wine.toUtf8(), "f").encoding, QString("UTF-8"));
        // The bytes E8 and 80 are è and € in Windows-1252. They do not form valid UTF-8 here, so
        // the decoder has to fall back.
        const QByteArray ansi = "Nebbiolo d'Alba, Caff\xE8 \x80";
        QCOMPARE(data::decodeCsvText(ansi, "f").text, wine);
        QCOMPARE(data::decodeCsvText(ansi, "f").encoding, QString("Windows-1252"));
        // UTF-16 with the low byte first: the mark FF FE, then each character's low byte followed
        // by its high byte.
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : wine)
            utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
        QCOMPARE(data::decodeCsvText(utf16, "f").text, wine);
        // Not text: nul bytes, or control characters all over.
        for (const QByteArray& binary : {QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), QByteArray(4000, '\x01')}) {
            try {
                data::decodeCsvText(binary, "picture.png");
                QFAIL("binary taken as text");
            } catch (const AppError& e) {
                QCOMPARE(e.text().token(), QString("[CSV_NON_TESTO]"));
                // The name passed in serves the message, so that the user learns which file was
                // turned down.
                QVERIFY(e.message().contains("picture.png"));
            }
        }
        // A file that cannot be opened is reported by an error that names its path, not read as
        // empty text.
        try {
            data::readCsvText("/nonexistent/cellar.csv");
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
