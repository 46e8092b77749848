/*
 * Checks how fillFromShippedLanguage adds the texts missing from a user's language file, taking
 * them from a folder of shipped files. The shipped folder is written once in initTestCase();
 * filled() then takes the bytes of a user file through a temporary file, load() and the fill, and
 * hands back the table. The data rows show how the closest language is picked and which entries
 * stay the user's own. The remaining tests show that filled texts are found by a lookup but are
 * not among the lines, and that they go when another file is loaded.
 */
#include "TestFiles.h"
#include "TestMain.h"

#include "core/ShippedLanguage.h"
#include "core/TranslationTable.h"

#include <QTemporaryDir>
#include <QTest>

// A data directory's language file made before some texts existed: the texts
// it lacks come from the shipped file of its language, its own stay.
class ShippedLanguageFillTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_shipped;

    // The folder with the user file is deleted on return, so the table must hold its texts itself.
    TranslationTable filled(const QByteArray& userFile)
    {
        QTemporaryDir dir;
        write(dir.filePath("language.ini"), userFile);
        TranslationTable table;
        table.load(dir.filePath("language.ini"));
        fillFromShippedLanguage(table, m_shipped.path());
        return table;
    }

private slots:
    void initTestCase()
    {
        // "deutsch.lng" sorts first by name, yet a tie goes to English; a
        // file that is no language file is passed over.
        write(m_shipped.filePath("english.lng"),
              "[TITOLO]=Enocell\r\n[MENU_SCHEDE]=&Wine cards\r\n[CARICO]=Load\r\n[MENU_GIORNALE]=&Journal\r\n"
              "[VUOTO]=shipped\r\n");
        // [TITOLO] is the same in all three shipped files, so a user file with that entry alone
        // agrees equally with each of them.
        write(m_shipped.filePath("deutsch.lng"), "[TITOLO]=Enocell\r\n[MENU_GIORNALE]=&Journal DE\r\n");
        write(m_shipped.filePath("italiano.lng"),
              "[TITOLO]=Enocell\r\n[MENU_SCHEDE]=&Schede vini\r\n[CARICO]=Carico\r\n"
              "[MENU_GIORNALE]=&Giornale\r\n[VUOTO]=spedito\r\n");
        write(m_shipped.filePath("notes.txt"), "[MENU_GIORNALE]=not a language\r\n");
    }

    void missingTextsComeFromTheClosestShippedLanguage_data()
    {
        QTest::addColumn<QByteArray>("userFile");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected");
        // Three entries agree with italiano.lng but only [TITOLO] agrees with the other two, so
        // Italian is the closest.
        const QByteArray oldItalian = "[TITOLO]=Enocell\r\n[MENU_SCHEDE]=&Schede vini\r\n[CARICO]=Carico\r\n";
        QTest::newRow("old Italian gets Italian") << oldItalian << "[MENU_GIORNALE]"
                                                  << "&Giornale";
        QTest::newRow("own text kept") << oldItalian << "[MENU_SCHEDE]"
                                       << "&Schede vini";
        // The names must be compared without regard to case. Otherwise nothing would agree with
        // Italian and English would be taken.
        QTest::newRow("name in another case")
            << QByteArray("[menu_schede]=&Schede vini\r\n[carico]=Carico\r\n") << "[MENU_GIORNALE]"
            << "&Giornale";
        // [CARICO] alone still points to Italian, and the changed [MENU_SCHEDE] is not
        // overwritten.
        QTest::newRow("Italian with a text the user changed")
            << QByteArray("[MENU_SCHEDE]=Le mie schede\r\n[CARICO]=Carico\r\n") << "[MENU_SCHEDE]"
            << "Le mie schede";
        QTest::newRow("old English gets English")
            << QByteArray("[MENU_SCHEDE]=&Wine cards\r\n[CARICO]=Load\r\n") << "[MENU_GIORNALE]"
            << "&Journal";
        // Neither value occurs in a shipped file, so no language is closer than another and
        // English is used.
        QTest::newRow("own language gets English")
            << QByteArray("[MENU_SCHEDE]=&Fiches\r\n[CARICO]=Charger\r\n") << "[MENU_GIORNALE]"
            << "&Journal";
        QTest::newRow("a tie goes to English") << QByteArray("[TITOLO]=Enocell\r\n") << "[MENU_GIORNALE]"
                                               << "&Journal";
        // [CARICO] picks Italian, which has a text for [VUOTO]. The user's entry exists, though
        // empty, so it is not filled and the token stays as written.
        QTest::newRow("an empty line is the file's own") << QByteArray("[VUOTO]=\r\n[CARICO]=Carico\r\n") << "[VUOTO]"
                                                         << "[VUOTO]";
        QTest::newRow("unknown everywhere stays a token") << oldItalian << "[NESSUNO]"
                                                          << "[NESSUNO]";
    }
    void missingTextsComeFromTheClosestShippedLanguage()
    {
        QFETCH(QByteArray, userFile);
        QFETCH(QString, token);
        QFETCH(QString, expected);
        QCOMPARE(filled(userFile).translate(token), expected);
    }

    // What a save writes, the copy kept for the next start, is the file alone.
    void fillingLeavesTheLinesAsTheyWere()
    {
        const TranslationTable table = filled("[MENU_SCHEDE]=&Schede vini\n[CARICO]=Carico");
        QCOMPARE(table.lines(), QStringList({"[MENU_SCHEDE]=&Schede vini", "[CARICO]=Carico"}));
        // The filled text is found here although lines() above does not list it.
        QCOMPARE(table.valueOf("[MENU_GIORNALE]"), QString("&Giornale"));
    }

    void loadingAnotherFileDropsTheFilledTexts()
    {
        // This table is filled from Italian. The load below is not followed by a fill, so a
        // leftover "&Giornale" would show up in an English file.
        TranslationTable table = filled("[CARICO]=Carico\r\n");
        QTemporaryDir dir;
        write(dir.filePath("other.lng"), "[CARICO]=Load\r\n");
        table.load(dir.filePath("other.lng"));
        QCOMPARE(table.translate("[MENU_GIORNALE]"), QString("[MENU_GIORNALE]"));
    }

    void noShippedFolderFillsNothing()
    {
        QTemporaryDir dir;
        // A folder that does not exist is no error: the call returns and the table answers as
        // before.
        TranslationTable table({"[CARICO]=Carico"});
        fillFromShippedLanguage(table, dir.filePath("missing"));
        QCOMPARE(table.translate("[MENU_GIORNALE]"), QString("[MENU_GIORNALE]"));
    }
};

ENOCELL_TEST(ShippedLanguageFillTest)
#include "ShippedLanguageFillTest.moc"
