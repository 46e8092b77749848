/*
 * Runs changeLanguage in a fresh temporary folder for each test, with a scripted file dialog and
 * message box in place of the real ones. A test queues the path to be chosen and sometimes the
 * button to press, makes the call, then compares what has to agree afterwards: the table in
 * memory, the bytes of "language.ini" and the messages shown. QtTest calls init() before each test
 * and cleanup() after it, so no test depends on another. The two failure tests also fix the order
 * of work: the chosen file is read, the table replaced, the file written, and only then the
 * question asked.
 */
#include "TestFiles.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "core/TranslationTable.h"
#include "localisation/LanguageChange.h"
#include "os/FileDialogs.h"
#include "os/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Tests that expect no change compare the file with these bytes, so even a rewrite with other line
// ends would fail them.
const QByteArray kEnglishIni = "[TITOLO]=Enocell\r\n[CARICO_LINGUA]=Language loaded\r\n";
}

// The data directory holds the English "language.ini"; the user picks files
// from a folder of their own, as the dialog lets them.
class LanguageChangeTest : public QObject {
    Q_OBJECT
private:
    // Owned by the fixture: created in init() and deleted in cleanup(), which also removes the
    // folder and its files from disk.
    QTemporaryDir* m_root = nullptr;
    // Both end in a slash, so a file name is appended directly; shippedFolder() has none, and its
    // callers add one.
    QString m_dataDir, m_elsewhere;
    ScriptedFileDialogs m_dialogs;
    ScriptedMessageBox m_box;
    TranslationTable m_table;

    QString dataIni() const { return m_dataDir + "language.ini"; }
    // No shipped files unless a test writes some.
    QString shippedFolder() const { return m_root->filePath("shipped"); }

private slots:
    void init()
    {
        m_root = new QTemporaryDir;
        QDir(m_root->path()).mkdir("data");
        QDir(m_root->path()).mkdir("elsewhere");
        m_dataDir = m_root->filePath("data") + "/";
        m_elsewhere = m_root->filePath("elsewhere") + "/";
        // The file has to exist before the load below, which gives every test the English table to
        // start from.
        write(dataIni(), kEnglishIni);
        m_table.load(dataIni());
        // Assigning new objects drops the answers and records of the previous test, while the
        // addresses installed below stay the same.
        m_dialogs = ScriptedFileDialogs();
        m_box = ScriptedMessageBox();
        FileDialogs::install(&m_dialogs);
        MessageBox::install(&m_box);
    }
    void cleanup()
    {
        // Uninstalled after each test, so no pointer to a member of this fixture outlives it.
        FileDialogs::install(nullptr);
        MessageBox::install(nullptr);
        delete m_root;
    }

    void cancelChangesNothing()
    {
        // An empty path is a cancelled dialog. The count of one call shows that the refusal came
        // from the answer and not from an earlier exit.
        m_dialogs.answers = {""};
        QVERIFY(!changeLanguage(nullptr, m_table, m_dataDir, shippedFolder()));
        QCOMPARE(m_dialogs.openCalls, 1);
        QCOMPARE(m_table.translate("[TITOLO]"), QString("Enocell"));
        QCOMPARE(readAll(dataIni()), kEnglishIni);
        QVERIFY(m_box.shown.isEmpty());
    }

    void chosenFileBecomesTheLanguageAndIsKeptWithCrLf()
    {
        // Bare LF line ends and the single byte E0, which before a line end is not valid UTF-8, so
        // the file has to be read in a single-byte encoding. It is kept as UTF-8: E0 becomes C3
        // A0, and each LF becomes CR LF.
        write(m_elsewhere + "italiano.lng",
              "[TITOLO]=Enocell IT\n[CARICO_LINGUA]=Lingua caricata\n[QUANTITA]=Quantit\xe0\n");
        m_dialogs.answers = {m_elsewhere + "italiano.lng"};

        QVERIFY(changeLanguage(nullptr, m_table, m_dataDir, shippedFolder()));

        // The language files first; the dialog opens on the shipped ones.
        QVERIFY2(m_dialogs.lastFilter.startsWith("Language files (*.lng);;All files (*)"),
                 qPrintable(m_dialogs.lastFilter));
        QCOMPARE(m_dialogs.lastDir, shippedFolder());
        QCOMPARE(m_table.translate("[QUANTITA]"), QString::fromUtf8("Quantità"));
        QCOMPARE(readAll(dataIni()), QByteArray("[TITOLO]=Enocell IT\r\n[CARICO_LINGUA]=Lingua "
                                                "caricata\r\n[QUANTITA]=Quantit\xc3\xa0\r\n"));
        QCOMPARE(m_box.shown.size(), 1);
        QCOMPARE(m_box.shown[0].kind, MessageBox::Kind::Question);
        // The question is already in the new language, so the table is replaced before it is
        // asked.
        QCOMPARE(m_box.shown[0].text, QString("Lingua caricata"));
        QCOMPARE(m_box.offered.value(0), (QStringList{"&Restart now", "&Later"}));
        // What the next start reads is the language chosen.
        TranslationTable nextStart;
        // Reading the written file into an empty table shows that nothing is lost or altered on
        // the way through the disk.
        nextStart.load(dataIni());
        QCOMPARE(nextStart.lines(), m_table.lines());
    }

    // The dialog starts on the shipped file of the language in use, and
    // names the language of each file; the restart is offered after.
    void opensOnTheShippedLanguagesNamedAndOffersARestart()
    {
        QDir(m_root->path()).mkdir("shipped");
        write(shippedFolder() + "/english.lng", "[CODICE_LINGUA]=en\r\n[CARICO_LINGUA]=Loaded\r\n");
        write(shippedFolder() + "/italiano.lng", "[CODICE_LINGUA]=it\r\n[CARICO_LINGUA]=Caricata\r\n");
        write(shippedFolder() + "/mine.lng", "[TITOLO]=Mine\r\n");
        // Replaces the English table from init(), which has no language code. The preset expected
        // below, "italiano.lng", carries the same code "it".
        m_table = TranslationTable({"[CODICE_LINGUA]=it"});
        m_dialogs.answers = {shippedFolder() + "/english.lng"};
        // An index into the offered buttons: 0 is "Restart now", 1 is "Later".
        m_box.choices = {0};
        bool restartNow = false;
        QVERIFY(changeLanguage(nullptr, m_table, m_dataDir, shippedFolder(), &restartNow));
        QCOMPARE(m_dialogs.lastPreset, shippedFolder() + "/italiano.lng");
        // A failed QVERIFY leaves the test, so the calls below are not made on an empty function.
        QVERIFY(m_dialogs.lastDescribe);
        QCOMPARE(m_dialogs.lastDescribe(shippedFolder() + "/italiano.lng"), "Italiano");
        QCOMPARE(m_dialogs.lastDescribe(shippedFolder() + "/english.lng"), "English");
        // A file without a language code gets an empty description, not a name made from its file
        // name.
        QCOMPARE(m_dialogs.lastDescribe(shippedFolder() + "/mine.lng"), "");
        QVERIFY(restartNow);
        // Later: nothing more.
        m_dialogs.answers = {shippedFolder() + "/italiano.lng"};
        // restartNow is still true from the first call, so the check below proves that "Later"
        // sets it to false and does not merely leave it alone.
        m_box.choices = {1};
        QVERIFY(changeLanguage(nullptr, m_table, m_dataDir, shippedFolder(), &restartNow));
        QVERIFY(!restartNow);
        QCOMPARE(m_box.shown.last().text, "Caricata");
    }

    void choosingTheOwnLanguageIniRewritesItWithCrLf()
    {
        // Three line ends in one file: LF, a lone CR, and none after the last line; each comes out
        // as CR LF. Source and target are the same file here, so it has to be read whole before it
        // is opened for writing.
        write(dataIni(), "[TITOLO]=Enocell\n[CARICO_LINGUA]=Reloaded\r[X]=1");
        m_dialogs.answers = {dataIni()};
        QVERIFY(changeLanguage(nullptr, m_table, m_dataDir, shippedFolder()));
        QCOMPARE(readAll(dataIni()), QByteArray("[TITOLO]=Enocell\r\n[CARICO_LINGUA]=Reloaded\r\n[X]=1\r\n"));
        QCOMPARE(m_box.texts(), QStringList{"Reloaded"});
    }

    // An old copy of a language, chosen from the data directory, shows the
    // texts added since from the shipped file; the copy kept is the file.
    void chosenOldFileGetsTheNewShippedTexts()
    {
        QDir(m_root->path()).mkdir("shipped");
        write(shippedFolder() + "/italiano.lng",
              "[CARICO_LINGUA]=Lingua caricata\r\n[CARICO]=Carico\r\n[MENU_GIORNALE]=&Giornale\r\n");
        const QByteArray old = "[CARICO_LINGUA]=Lingua caricata\r\n[CARICO]=Carico\r\n";
        // Neither file has a [CODICE_LINGUA] line, so the pairing cannot depend on one; the two
        // share the name "italiano.lng".
        write(m_dataDir + "italiano.lng", old);
        m_dialogs.answers = {m_dataDir + "italiano.lng"};
        QVERIFY(changeLanguage(nullptr, m_table, m_dataDir, shippedFolder()));
        QCOMPARE(m_table.translate("[MENU_GIORNALE]"), QString("&Giornale"));
        // The text taken from the shipped file lives in the table only: neither "language.ini" nor
        // the chosen file gains the [MENU_GIORNALE] line.
        QCOMPARE(readAll(dataIni()), old);
        QCOMPARE(readAll(m_dataDir + "italiano.lng"), old);
    }

    void unreadableChoiceKeepsTheLanguage()
    {
        const QString missing = m_elsewhere + "missing.lng";
        m_dialogs.answers = {missing};
        try {
            changeLanguage(nullptr, m_table, m_dataDir, shippedFolder());
            // Reached only if the call returns normally; without it a missing exception would go
            // unnoticed.
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), "Cannot open file " + missing);
        }
        // The failed read comes before any change, so the old table, the old file and the silence
        // all remain.
        QCOMPARE(m_table.translate("[CARICO_LINGUA]"), QString("Language loaded"));
        QCOMPARE(readAll(dataIni()), kEnglishIni);
        QVERIFY(m_box.shown.isEmpty());
    }

    void unwritableLanguageIniKeepsTheNewLanguageWithoutConfirmation()
    {
        write(m_elsewhere + "italiano.lng", "[CARICO_LINGUA]=Lingua caricata\r\n");
        // The file has to go first, because a folder cannot be created under a name already taken.
        // The table loaded in init() is not affected.
        QVERIFY(QFile::remove(dataIni()));
        QVERIFY(QDir(m_dataDir).mkdir("language.ini")); // root ignores permissions; a folder does not
        m_dialogs.answers = {m_elsewhere + "italiano.lng"};
        try {
            changeLanguage(nullptr, m_table, m_dataDir, shippedFolder());
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), "Cannot create file " + dataIni());
        }
        // The table is not rolled back when the write fails: the new language stays in use for
        // this run, and the exception skips the question.
        QCOMPARE(m_table.translate("[CARICO_LINGUA]"), QString("Lingua caricata"));
        QVERIFY(m_box.shown.isEmpty());
    }
};

ENOCELL_TEST(LanguageChangeTest)
#include "LanguageChangeTest.moc"
