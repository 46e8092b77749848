/*
 * Pins down how splitCommaText cuts a text into items: commas, blanks and control characters
 * separate them, while double quotes keep such characters inside one. Each row gives a text and
 * the exact list expected, so missing, extra and empty items all fail.
 */
#include "TestMain.h"

#include "data/CommaText.h"

#include <QTest>

// How a sort order's comma text becomes its sort keys.
class CommaTextTest : public QObject {
    Q_OBJECT
private slots:
    void splits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("empty text") << "" << QStringList{};
        QTest::newRow("only blanks and controls") << " \t\r\n " << QStringList{};
        QTest::newRow("one item") << "Descrizione" << QStringList{"Descrizione"};
        QTest::newRow("two items") << "Gruppo,Descrizione" << QStringList{"Gruppo", "Descrizione"};
        QTest::newRow("blanks around items and commas")
            << "  Gruppo ,  Descrizione  " << QStringList{"Gruppo", "Descrizione"};
        QTest::newRow("a blank separates items") << "Prezzo_Ven DESC" << QStringList{"Prezzo_Ven", "DESC"};
        // The hex escape ends at Z, which is no hex digit, so the text holds character 1 between
        // the two names.
        QTest::newRow("control characters separate items") << "\tRegione\x01Zona\r\n" << QStringList{"Regione", "Zona"};
        QTest::newRow("quoted item keeps blanks and commas")
            << "\"Prezzo_Ven DESC\",Descrizione" << QStringList{"Prezzo_Ven DESC", "Descrizione"};
        QTest::newRow("doubled quote inside quotes")
            << "\"say \"\"hi\"\", then go\"" << QStringList{"say \"hi\", then go"};
        // An empty item counts when quotes or a following comma mark it; compare the trailing
        // comma below, which adds none.
        QTest::newRow("quoted empty item") << "\"\",a" << QStringList{"", "a"};
        QTest::newRow("empty item between commas") << "a,,b" << QStringList{"a", "", "b"};
        QTest::newRow("leading comma gives an empty item") << ",a" << QStringList{"", "a"};
        QTest::newRow("trailing comma gives nothing more") << "a, " << QStringList{"a"};
        QTest::newRow("text right after a closing quote") << "\"a\"b" << QStringList{"a", "b"};
        QTest::newRow("quote missing its end runs to the end") << "\"open, still" << QStringList{"open, still"};
        QTest::newRow("quote inside an unquoted item") << "a\"b" << QStringList{"a\"b"};
        // The explicit length of 5 keeps the NUL and the c in the string; without it, fromUtf16
        // would stop at the NUL itself.
        QTest::newRow("NUL ends the text") << QString::fromUtf16(u"a,b\0c", 5) << QStringList{"a", "b"};
    }
    void splits()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(splitCommaText(text), items);
    }
};

ENOCELL_TEST(CommaTextTest)

#include "CommaTextTest.moc"
