/*
 * Sets out the rules of TranslationTable, with tables built from lists of lines and from temporary
 * files. The translate() rows all run on kLines and show which token of a text is looked up, what
 * counts as a value and how much of the text behind the token is kept. A second group holds the
 * lookup to Qt's own case-insensitive comparison. The file tests go from bytes to lines through
 * load() and back through save(), and check that a failure gives its message and that a failed
 * load leaves the table as it was.
 */
#include "TestFiles.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "core/TranslationTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The language file of the substitution cases: each line shows one rule.
const QStringList kLines = {
    "[TITOLO]=Enocell",
    "[CONFERMA]=Confirm",
    "[CONFERMA_CANCELLA]=Delete?",
    "[titolo_minuscolo]=lower-case name",
    "[SPAZIO] =space before the equals sign",
    "[VUOTO]=",
    "[DOPPIO]=first",
    "[DOPPIO]=second",
    "[PRIMO_VUOTO]=",
    "[PRIMO_VUOTO]=too late",
    "[UGUALE]=a=b",
    "[SPAZI]= padded ",
    "[SENZA_UGUALE] a line without an equals sign",
    "",
};
}

class TranslationTableTest : public QObject {
    Q_OBJECT
private slots:
    void translate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // These two lengths lie above and at the limit: of the text after the "]" at most 255
        // characters are kept.
        const QString a300(300, u'a');
        const QString a255(255, u'a');
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no brackets") << "plain text"
                                     << "plain text";
        // Without both brackets there is no token, and the text comes back as it is.
        QTest::newRow("only [") << "a [TITOLO"
                                << "a [TITOLO";
        QTest::newRow("only ]") << "TITOLO] b"
                                << "TITOLO] b";
        // The limit belongs to the text after a token; with no brackets all 300 characters stay.
        QTest::newRow("long text without brackets") << a300 << a300;
        QTest::newRow("token and version") << "[TITOLO] 04.03"
                                           << "Enocell 04.03";
        QTest::newRow("text before kept") << "x[TITOLO]"
                                          << "xEnocell";
        QTest::newRow("message blanks kept") << "   [CONFERMA_CANCELLA]    "
                                             << "   Delete?    ";
        // One call replaces one token, so a text with two needs the second handled elsewhere or
        // stays as shown.
        QTest::newRow("only the first of two tokens") << "[TITOLO] and [CONFERMA]"
                                                      << "Enocell and [CONFERMA]";
        QTest::newRow("& ignored in lookup") << "[TIT&OLO]"
                                             << "Enocell";
        // The "&" is left out for the lookup only. When nothing is found the text keeps it.
        QTest::newRow("& kept when no value") << "[&NESSUNO]"
                                              << "[&NESSUNO]";
        QTest::newRow("name case ignored") << "[titolo]"
                                           << "Enocell";
        QTest::newRow("line name case ignored") << "[TITOLO_MINUSCOLO]"
                                                << "lower-case name";
        // A name is all that stands before the first "=", here with its blank, so "[SPAZIO] " is
        // not "[SPAZIO]".
        QTest::newRow("space before = belongs to the name") << "[SPAZIO]"
                                                            << "[SPAZIO]";
        QTest::newRow("empty value is no value") << "[VUOTO]"
                                                 << "[VUOTO]";
        QTest::newRow("earlier duplicate wins") << "[DOPPIO]"
                                                << "first";
        // The first line with the name settles the matter even when its value is empty; "too late"
        // is never reached.
        QTest::newRow("earlier empty duplicate wins") << "[PRIMO_VUOTO]"
                                                      << "[PRIMO_VUOTO]";
        QTest::newRow("further = in the value") << "[UGUALE]"
                                                << "a=b";
        QTest::newRow("value not trimmed") << "<[SPAZI]>"
                                           << "< padded >";
        QTest::newRow("line without = never matches") << "[SENZA_UGUALE]"
                                                      << "[SENZA_UGUALE]";
        QTest::newRow("unknown token stays") << "[NESSUNO] x"
                                             << "[NESSUNO] x";
        // Of the 300 characters after the token the last 45 are lost. The next row shows the same
        // cut for a token that has no value.
        QTest::newRow("300 after ] keeps 255") << "[TITOLO]" + a300 << "Enocell" + a255;
        QTest::newRow("cut also without a value") << "[NESSUNO]" + a300 << "[NESSUNO]" + a255;
        QTest::newRow("255 after ] all kept") << "[TITOLO]" + a255 << "Enocell" + a255;
        // CR and LF take two of the 255 places, which leaves 253 letters.
        QTest::newRow("line breaks count in the 255") << "[TITOLO]\r\n" + a300 << "Enocell\r\n" + QString(253, u'a');
        // The glass takes two UTF-16 units in a QString but counts as one character: 254 letters
        // and the glass make 255, and "zz" is cut. Counting units would split the pair.
        QTest::newRow("wide character counts once")
            << "[TITOLO]" + QString(254, u'a') + QString::fromUcs4(U"\U0001F377") + "zz"
            << "Enocell" + QString(254, u'a') + QString::fromUcs4(U"\U0001F377");
        // The first "]" stands before the first "[", and then the text is left alone even though a
        // complete token follows.
        QTest::newRow("] before [ stays") << "a]b[TITOLO]"
                                          << "a]b[TITOLO]";
        // Only the first pair of brackets is looked up. It has no value here, and the search does
        // not go on to [TITOLO].
        QTest::newRow("expression before the token") << "[Schede.Descrizione] [TITOLO]"
                                                     << "[Schede.Descrizione] [TITOLO]";
        QTest::newRow("empty brackets") << "[]"
                                        << "[]";
        QTest::newRow("multi-line object text") << "[TITOLO]\r\nsecond line\r\n"
                                                << "Enocell\r\nsecond line\r\n";
    }
    void translate()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // A new table for each row, so no row can depend on an earlier lookup.
        const TranslationTable table(kLines);
        QCOMPARE(table.translate(text), expected);
        // Translating again changes nothing once the token is gone.
        if (expected != text && !expected.contains(u'['))
            QCOMPARE(table.translate(expected), expected);
    }

    void emptyTableReturnsTheText()
    {
        // A table without lines has no values, so a token comes back unchanged together with the
        // text behind it.
        const TranslationTable before;
        QCOMPARE(before.translate("[TITOLO] 04.03"), QString("[TITOLO] 04.03"));
        QCOMPARE(before.translate(""), QString(""));
    }

    // The index must answer exactly as comparing each line's name in turn with
    // Qt::CaseInsensitive would.
    void indexMatchesCaseInsensitiveComparison_data()
    {
        QTest::addColumn<QString>("lineName");
        QTest::addColumn<QString>("asked");
        QTest::newRow("ascii") << "[Rosso]"
                               << "[ROSSO]";
        QTest::newRow("accented") << "[CITTÀ]"
                                  << "[città]";
        // Case folding character by character keeps the sharp s as it is; an index that turned it
        // into "ss" would find a match that the comparison does not.
        QTest::newRow("sharp s") << "[STRASSE]"
                                 << "[STRAßE]";
        // The final sigma and the ordinary one fold to the same letter but stay different under
        // plain lower-casing, so toLower() would not do for the index.
        QTest::newRow("final sigma") << "[ΣΑΣ]"
                                     << "[σας]";
        // The Kelvin sign folds to "k", yet upper-casing leaves it as it is, so toUpper() would
        // not do either.
        QTest::newRow("kelvin sign") << "[K]" << QString::fromUtf8("[\u212A]");
        QTest::newRow("dotted capital I") << "[İ]"
                                          << "[i]";
        // Each of these letters is a surrogate pair, so the folding must work on whole characters
        // and not on single UTF-16 units.
        QTest::newRow("outside the basic plane")
            << QString::fromUcs4(U"[\U00010400]") << QString::fromUcs4(U"[\U00010428]");
        QTest::newRow("different") << "[ROSSO]"
                                   << "[ROSSI]";
    }
    void indexMatchesCaseInsensitiveComparison()
    {
        QFETCH(QString, lineName);
        QFETCH(QString, asked);
        const TranslationTable table({lineName + "=v"});
        // The rows carry no expected result: Qt's comparison supplies it at run time, and the
        // table has to agree whether that is a match or not.
        const bool linearScanFinds = QString::compare(lineName, asked, Qt::CaseInsensitive) == 0;
        QCOMPARE(table.translate(asked) == "v", linearScanFinds);
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR") << QByteArray("a=1\rb=2") << QStringList{"a=1", "b=2"};
        QTest::newRow("LF") << QByteArray("a=1\nb=2\n") << QStringList{"a=1", "b=2"};
        QTest::newRow("CR LF") << QByteArray("a=1\r\nb=2\r\n") << QStringList{"a=1", "b=2"};
        // CR LF is one break and not two, so only the doubled one between "d" and "e" gives an
        // empty line.
        QTest::newRow("mixed and empty lines")
            << QByteArray("a\r\nb\nc\rd\r\n\r\ne") << QStringList{"a", "b", "c", "d", "", "e"};
        // The length of 14 is needed to carry the NUL and what follows it into the array; without
        // it the literal would end at "b=2" and the rule would go untested.
        QTest::newRow("NUL ends the text") << QByteArray("a=1\r\nb=2\0c=3\r\n", 14) << QStringList{"a=1", "b=2"};
        // No bytes give no lines at all, not a single empty one.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("UTF-8") << QByteArray("[CITTA]=Citt\xc3\xa0 \xe2\x82\xac")
                               << QStringList{QString::fromUtf8("[CITTA]=Città €")};
        QTest::newRow("UTF-8 byte-order mark dropped") << QByteArray("\xef\xbb\xbf[A]=1") << QStringList{"[A]=1"};
        // \xe0 followed by CR is not valid UTF-8, so the whole file is read as Windows-1252,
        // including the euro sign and the curly quotes.
        QTest::newRow("Windows-1252") << QByteArray("[CITTA]=Citt\xe0\r\n[EURO]=\x80 5\r\n[Q]=\x93q\x94 \x8a\x9f")
                                      << QStringList{QString::fromUtf8("[CITTA]=Città"),
                                                     QString::fromUtf8("[EURO]=€ 5"), QString::fromUtf8("[Q]=“q” ŠŸ")};
        // \xc3 opens a two-byte sequence that the file does not finish. This is enough to make the
        // whole file Windows-1252, where the byte is "Ã".
        QTest::newRow("UTF-8 cut short is Windows-1252")
            << QByteArray("x=Citt\xc3") << QStringList{QString::fromUtf8("x=CittÃ")};
    }
    void load()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        write(dir.filePath("language.ini"), bytes);
        // The table starts with an entry of its own, to show that load() replaces the content
        // instead of adding to it.
        TranslationTable table({"[OLD]=old"});
        table.load(dir.filePath("language.ini"));
        QCOMPARE(table.lines(), lines);
        QCOMPARE(table.translate("[OLD]"), QString("[OLD]")); // content replaced, index too
    }

    void loadWindows1252Translates()
    {
        QTemporaryDir dir;
        write(dir.filePath("italiano.lng"), "[QUANTITA]=Quantit\xe0\r\n");
        TranslationTable table;
        table.load(dir.filePath("italiano.lng"));
        QCOMPARE(table.translate("[QUANTITA]"), QString::fromUtf8("Quantità"));
    }

    void loadFailureKeepsTheTable()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("missing.lng");
        TranslationTable table({"[TITOLO]=Enocell"});
        // A missing file and a folder both fail to open and must give the same message, each with
        // its own path.
        for (const QString& path : {missing, dir.path()}) {
            try {
                table.load(path);
                QFAIL("no error");
            } catch (const AppError& e) {
                QCOMPARE(e.message(), "Cannot open file " + path);
            }
        }
        // Both failed loads are behind it, and the table still answers from its first content.
        QCOMPARE(table.translate("[TITOLO]"), QString("Enocell"));
    }

    void saveWritesCrLfUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("language.ini");
        write(path, "old content that must go");
        // An empty line is written as a bare CR LF, and the last line gets its ending too.
        TranslationTable({QString::fromUtf8("[QUANTITA]=Quantità"), "", "[A]=1"}).save(path);
        QCOMPARE(readAll(path), QByteArray("[QUANTITA]=Quantit\xc3\xa0\r\n\r\n[A]=1\r\n"));
    }

    void saveFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("language.ini");
        // A folder of that name makes opening the file for writing fail whatever the user's
        // permissions are.
        QVERIFY(QDir(dir.path()).mkdir("language.ini"));
        try {
            TranslationTable({"[A]=1"}).save(path);
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), "Cannot create file " + path);
        }
    }
};

ENOCELL_TEST(TranslationTableTest)
#include "TranslationTableTest.moc"
