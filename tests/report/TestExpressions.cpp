/*
 * Checks what bracketed expressions in report texts print, which errors they raise and how numbers
 * are formatted. Most cases go through printed(), which prepares a whole one-page report over one
 * fixed row and returns its text, so parsing, field lookup, evaluation and formatting are tested
 * together. The number format cases call formatNumber directly under two locales. Expected values
 * rely on the default locale set before the first test and on the fixed date and time given to the
 * preparer.
 */
#include "Helpers.h"
#include "TestMain.h"
#include "core/Errors.h"
#include "report/DisplayFormat.h"
#include "report/MemoryDataSet.h"
#include "report/Preparer.h"

#include <QLocale>
#include <QTest>

using namespace report;

namespace {

// Prints text through a master band over one card and returns what was printed.
QString printed(const QString& text, const QString& format = QString())
{
    // Quantita and Prezzo_Acq are numbers, Anno is text and Note is null, so that arithmetic, text
    // comparison and null handling each have a field to work on.
    MemoryDataSet schede("Schede", {"Descrizione", "Quantita", "Prezzo_Acq", "Scadenza", "Incarta", "Note", "Anno"});
    schede.addRow({QString::fromUtf8("Barolo Cannubi"), 12.0, 4.5, QDate(2027, 1, 9), true, QVariant(), "2019"});
    // A second dataset with no band of its own, there for expressions that name their table.
    MemoryDataSet config("intestazione", {"Utente"});
    config.addRow({"Enoteca Al Ponte"});
    TextObject object;
    // Wide enough that no text is cut at its edge.
    object.rect = QRectF(10, 10, 100000, 8);
    // Together with the wide rectangle this keeps the text on one line, which the removal of a
    // single trailing line break below depends on.
    object.wordWrap = false;
    object.format = format;
    object.setText(text);
    // The band covers the same 10 to 18 vertical range as the object, so the object belongs to it
    // and is printed for the one row. The object is added in code and not through the XML, so test
    // texts may hold quotes and < or > without escaping.
    ReportTemplate t = helpers::page(R"(<band type="masterData" y="10" height="8" dataSet="Schede"/>)");
    t.page(0).objects.push_back(object.clone());
    // The report name comes back at the start of the expected error messages, and the date and
    // time are what [DATE] and [TIME] print. The datasets are passed by address, so they have to
    // live until prepare() has returned.
    Preparer preparer(t, {&schede, &config}, "expr.frf", QDateTime(QDate(2026, 12, 20), QTime(9, 5)));
    PreparedReport out = preparer.prepare("t");
    QString printed = out.pages.at(0).text();
    printed.chop(1); // the line break after the one line (none when nothing printed)
    return printed;
}

}

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has added.
class TestExpressions : public QObject {
    Q_OBJECT
private slots:
    // Expected texts such as "09/01/2027" and "4,500.00" are British forms and would differ under
    // another system locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void textsPrintTheirExpressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // Converts from UTF-8 in one place, so the rows below can be plain literals.
        auto row = [](const char* name, const char* text, const char* format, const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(format) << QString::fromUtf8(expected);
        };
        row("bare field", "[Descrizione]", "", "Barolo Cannubi");
        row("field any case", "[descrizione]", "", "Barolo Cannubi");
        row("quoted field", "[Schede.\"Descrizione\"]", "", "Barolo Cannubi");
        row("form prefix", "[MainForm.schede.\"DESCRIZIONE\"]", "", "Barolo Cannubi");
        row("other dataset", "[intestazione.\"Utente\"]", "", "Enoteca Al Ponte");
        row("literal around", "Vino: [Descrizione]!", "", "Vino: Barolo Cannubi!");
        // 12 * 4.5 + 1 = 55, printed without decimals since the result is whole.
        row("arithmetic", "[Quantita * Prezzo_Acq + 1]", "", "55");
        // 2 + 12 - 2 / 2 = 13; working strictly from left to right would give another result.
        row("precedence", "[2 + 3 * 4 - (1 + 1) / 2]", "", "13");
        row("unary minus", "[-Quantita]", "", "-12");
        row("mod", "[Quantita MOD 5]", "", "2");
        row("concat", "[Descrizione + ' (' + Anno + ')']", "", "Barolo Cannubi (2019)");
        row("comparison", "[IF(Quantita > 10, 'many', 'few')]", "", "many");
        row("and or not", "[IF(Incarta AND NOT (Quantita < 1 OR Quantita = 0), 'yes', 'no')]", "", "yes");
        // Anno is text, so both sides compare as strings; equal strings satisfy >=.
        row("text compare", "[IF(Anno >= '2019', 'new', 'old')]", "", "new");
        row("null is empty", "[Note]", "", "");
        row("null compares as empty", "[IF(Note = '', 'none', 'some')]", "", "none");
        row("date field", "[Scadenza]", "", "09/01/2027");
        row("date format", "[Scadenza]", "d MMMM yyyy", "9 January 2027");
        // Subtracting dates gives days: from 20 December 2026 to 9 January 2027 is 11 + 9 = 20.
        row("date arithmetic", "[Scadenza - DATE]", "", "20");
        row("date variable", "[DATE]", "dd.MM.yy", "20.12.26");
        row("time variable", "[TIME]", "", "09:05");
        row("format function", "[FORMAT(Prezzo_Acq * 1000, '#,##0.00')]", "", "4,500.00");
        row("object format", "[Prezzo_Acq]", "0.00", "4.50");
        row("round", "[ROUND(2 / 3, 2)]", "", "0.67");
        // Decimals are kept within 0 to 10, also beyond what an int holds.
        row("round to too many decimals", "[ROUND(2 / 3, 5000000000)]", "", "0.6666666667");
        // The number of decimals is raised to 0, and the half in 2.5 is rounded up to 3.
        row("round to too few decimals", "[ROUND(2.5, -5000000000)]", "", "3");
        row("upper", "[UPPER(Descrizione)]", "", "BAROLO CANNUBI");
        row("token without value", "[REP_TITOLO]", "", "[REP_TITOLO]");
        // A lone name in capitals is expected to stay as a token even though a field differs from
        // it just by case; the next row shows that the same spelling does find the field inside a
        // larger expression.
        row("token named like a field", "[DESCRIZIONE] [Descrizione]", "", "[DESCRIZIONE] Barolo Cannubi");
        row("upper-case field in an expression", "[QUANTITA + 1]", "", "13");
        row("token then field", "[REP_TITOLO] [Descrizione]", "", "[REP_TITOLO] Barolo Cannubi");
        // Brackets that do not form an expression must come out unchanged, since ordinary text may
        // contain them.
        row("not an expression", "[a b c] and [1 +]", "", "[a b c] and [1 +]");
        row("unknown dataset qualifier", "[e.g.]", "", "[e.g.]");
        row("unknown function", "[FOO(1)]", "", "[FOO(1)]");
        row("unclosed bracket", "[Descrizione", "", "[Descrizione");
        // The apostrophe must not open a string that swallows the rest, or the [Anno] after it
        // would not be evaluated.
        row("quote in plain text", "[it's] [Anno]", "", "[it's] 2019");
        // The inner ] is inside a quoted string and so must not end the expression.
        row("bracket in string", "[IF(Incarta, '[x]', '')]", "", "[x]");
        row("empty brackets", "[]", "", "[]");
    }
    void textsPrintTheirExpressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(printed(text, format), expected);
    }

    void meantExpressionsThatCannotWorkAreErrors_data()
    {
        // The expected column holds just a part of the message, the part that names the cause.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("division by zero") << "[Quantita / 0]"
                                          << "division by zero";
        QTest::newRow("missing field") << "[Schede.\"Prezzo\"]"
                                       << "the table \"Schede\" has no field \"Prezzo\"";
        QTest::newRow("missing dataset") << "[MainForm.Cantina.Nome]"
                                         << "there is no table \"Cantina\"";
        QTest::newRow("not a number") << "[Descrizione * 2]"
                                      << "\"Barolo Cannubi\" is not a number";
    }
    void meantExpressionsThatCannotWorkAreErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        try {
            printed(text);
            // Reached when printed() returns normally, so an expression that quietly prints
            // something fails the test.
            QFAIL("no error");
        } catch (const AppError& e) {
            // The message has to name the report and the object first, so that a user can find the
            // faulty text.
            QVERIFY2(e.message().startsWith("Report \"expr.frf\": object"), qPrintable(e.message()));
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
    }

    void hostileExpressionsDoNotCrash()
    {
        // Valid in form, but nested 5000 deep: the expected result is the text itself and not 1.
        const QString deep = QString(5000, '(') + "1" + QString(5000, ')');
        QCOMPARE(printed("[" + deep + "]"), "[" + deep + "]");
        const QString nested = QString(3000, '[') + QString(3000, ']');
        QCOMPARE(printed(nested), nested);
    }

    void numberFormats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("italian");
        QTest::newRow("two decimals") << 1234.5 << "#,##0.00"
                                      << "1,234.50"
                                      << "1.234,50";
        QTest::newRow("no grouping") << 1234.5 << "0.00"
                                     << "1234.50"
                                     << "1234,50";
        // The third section is for zero, and # prints nothing for it.
        QTest::newRow("zero section hides") << 0.0 << "0.00;;#"
                                            << ""
                                            << "";
        // The section is chosen after rounding: 0.004 becomes 0.00 and so counts as zero.
        QTest::newRow("rounds to zero") << 0.004 << "0.00;;#"
                                        << ""
                                        << "";
        // An empty second section leaves negative numbers to the first one, with a minus sign.
        QTest::newRow("negative default") << -3.456 << "0.00;;#"
                                          << "-3.46"
                                          << "-3,46";
        // A negative section formats the value without its sign, so the parentheses alone mark it.
        QTest::newRow("negative section") << -3.0 << "0;(0)"
                                          << "(3)"
                                          << "(3)";
        QTest::newRow("whole rounded") << 1.8 << "#"
                                       << "2"
                                       << "2";
        QTest::newRow("whole zero") << 0.0 << "#"
                                    << ""
                                    << "";
        QTest::newRow("optional decimals") << 2.5 << "0.##"
                                           << "2.5"
                                           << "2,5";
        QTest::newRow("literal text") << 12.0 << "0.00 '€'" << QString::fromUtf8("12.00 €")
                                      << QString::fromUtf8("12,00 €");
        QTest::newRow("millions") << 1234567.0 << "#,##0"
                                  << "1,234,567"
                                  << "1.234.567";
    }
    void numberFormats()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, english);
        QFETCH(QString, italian);
        // Set again for each row, because a failed QCOMPARE leaves the function early and could
        // leave Italian in force.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QCOMPARE(formatNumber(value, pattern), english);
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QCOMPARE(formatNumber(value, pattern), italian);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
};

// The .moc file is included below because a class with Q_OBJECT is defined in a .cpp file.
ENOCELL_TEST(TestExpressions)
#include "TestExpressions.moc"
