/*
 * Starts the whole program in a temporary folder that holds an Access database and checks what it
 * leaves on disk and tells the user. OldDataDirectory writes the files, makes the folder current
 * and installs a fixed clock and scripted message boxes, so a run needs no person and its messages
 * can be read back. A test calls start(), then reads shown(), the main window's context and the
 * files. The services are process-wide and hold pointers into the object, so its destructor takes
 * them out again.
 */
#include "ImportFiles.h"
#include "TestMain.h"

#include "core/Clock.h"
#include "data/DataDirectorySetup.h"
#include "db/LockFile.h"
#include "os/MessageBox.h"
#include "os/Modal.h"
#include "shell/MainForm.h"
#include "shell/Program.h"

#include <QTemporaryDir>
#include <memory>

namespace {

// A data directory copied over from the Windows program: its database and
// the language file, nothing else; the program is started in it.
class OldDataDirectory {
public:
    // The files are in place before the folder becomes current and the services go in, so a later
    // start() finds everything ready. A test passes its own bytes to try a damaged database, or
    // another language file to read the messages in that language.
    explicit OldDataDirectory(const QByteArray& database = fileBytes(accessFixture()),
                              const QString& language = QStringLiteral("language.ini"))
        : clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0))), m_previousDir(QDir::currentPath())
    {
        writeBytes(file("enocell.mdb"), database);
        // Whatever language file is chosen lands under the one name language.ini, so
        // "italiano.lng" makes the program speak Italian.
        QFile::copy(DataDirectorySetup::shippedDataDirectory() + "/lang/" + language, file("language.ini"));
        QDir::setCurrent(m_dir.path());
        Clock::install(&clock);
        MessageBox::install(&box);
        Modal::install(&modal);
    }
    ~OldDataDirectory()
    {
        // The program goes first, while the clock, the boxes and the modal runner it was started
        // with are still installed. The working directory is put back in this body because m_dir
        // removes its folder only afterwards, when the members are destroyed.
        program.reset();
        Modal::install(nullptr);
        MessageBox::install(nullptr);
        Clock::install(nullptr);
        QDir::setCurrent(m_previousDir);
    }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString path() const { return m_dir.path(); }

    // Starts the program (ending a run before); true when its main window was made.
    bool start()
    {
        // Ending the old run before making the new one keeps two programs from having the same
        // database open. Clearing the box makes shown() report the latest start alone.
        program.reset();
        box.shown.clear();
        program = std::make_unique<Program>();
        return program->start();
    }
    QStringList shown(MessageBox::Kind kind) const
    {
        QStringList texts;
        for (const auto& s : box.shown)
            if (s.kind == kind)
                texts << s.text;
        return texts;
    }

    FixedClock clock;
    ScriptedMessageBox box;
    ScriptedModal modal;
    std::unique_ptr<Program> program;

private:
    QTemporaryDir m_dir;
    // Filled in the initialiser list, before the constructor body changes the current directory;
    // the destructor returns there.
    QString m_previousDir;
};

}

// The start carries the Windows program's database over once, before the
// housekeeping, and stops when it cannot.
class StartConversionTest : public QObject {
    Q_OBJECT
private slots:
    void convertsAtTheFirstStartOnly()
    {
        REQUIRE_FIXTURE(accessFixture());
        OldDataDirectory dir;
        QVERIFY(dir.start());
        const QStringList notices = dir.shown(MessageBox::Kind::Notice);
        QCOMPARE(notices.size(), 1);
        // The notice must give the row counts of both tables in one run of text, 8 cards and 6
        // journal rows, and name the file where the Access original now lies.
        QVERIFY2(notices.first().contains("Schede: 8\nGiornale: 6"), qPrintable(notices.first()));
        QVERIFY2(notices.first().contains(dir.file("enocell_access.mdb")), qPrintable(notices.first()));
        QVERIFY2(!notices.first().contains("[ACCESS_"), qPrintable(notices.first())); // translated
        QCOMPARE(dir.shown(MessageBox::Kind::Error), QStringList());
        QCOMPARE(dir.program->MainForm->context().cards().recordCount(), 8);
        QCOMPARE(dir.program->MainForm->context().settings().field("Utente").asString(), QString("Enoteca Al Ponte"));

        // The second start finds the converted database under the old name. No notice and still 8
        // cards show that the rows were not carried over twice.
        QVERIFY(dir.start());
        QCOMPARE(dir.shown(MessageBox::Kind::Notice), QStringList());
        QCOMPARE(dir.program->MainForm->context().cards().recordCount(), 8);
        // The wildcard would also catch a second saved copy under a longer name; the byte
        // comparison then shows that the one copy is the untouched original.
        QCOMPARE(QDir(dir.path()).entryList({"enocell_access*"}, QDir::Files), QStringList({"enocell_access.mdb"}));
        QCOMPARE(fileBytes(dir.file("enocell_access.mdb")), fileBytes(accessFixture()));
    }

    // A private cellar stays private: converted, backed up and compacted.
    void convertedCellarKeepsTheAccessFilesMode()
    {
        REQUIRE_FIXTURE(accessFixture());
        OldDataDirectory dir;
        const auto owner = QFile::ReadOwner | QFile::WriteOwner;
        QVERIFY(QFile::setPermissions(dir.file("enocell.mdb"), owner));
        QVERIFY(dir.start());
        dir.program.reset();
        QVERIFY(dir.start()); // the second start backs up and compacts the converted file
        // Qt reports the current user's rights beside the owner's, so those two bits are masked
        // out. A group or other bit on one of the three files would remain and break the equality.
        for (const char* name : {"enocell.mdb", "enocell_backup.mdb", "enocell_access.mdb"})
            QCOMPARE(QFile::permissions(dir.file(name)) & ~(QFile::ReadUser | QFile::WriteUser), owner);
    }

    // What a conversion killed in the window left behind (the lock file, the
    // half-made copy and its journals) holds nobody: the next start clears
    // it and converts.
    void aKilledConversionDoesNotBlockTheNextStart()
    {
        REQUIRE_FIXTURE(accessFixture());
        OldDataDirectory dir;
        const QStringList leftovers{"enocell.ldb",
                                    "enocell_converting.mdb",
                                    "enocell_converting.mdb-journal",
                                    "enocell_converting.mdb.new",
                                    "enocell_converting.mdb.new-journal",
                                    "enocell_converting.ldb"};
        // The content is plain text, neither a database nor a journal, so the start can only
        // succeed by discarding these files.
        for (const QString& name : leftovers)
            writeBytes(dir.file(name), "left by a kill");
        QVERIFY(dir.start());
        QCOMPARE(dir.shown(MessageBox::Kind::Error), QStringList());
        QCOMPARE(dir.program->MainForm->context().cards().recordCount(), 8);
        // The run is ended before looking, so that a lock file of the running program itself is
        // not taken for a leftover.
        dir.program.reset();
        for (const QString& name : leftovers)
            QVERIFY2(!QFileInfo::exists(dir.file(name)), qPrintable(name));
    }

    void stopsWhenItCannotConvert_data()
    {
        QTest::addColumn<QByteArray>("database");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("language");
        // The rows are built even where the fixture is absent: the bytes are then empty, and the
        // test's own REQUIRE_FIXTURE deals with it.
        const QByteArray fixture = fileBytes(accessFixture());
        // Cutting the file after 192512 bytes leaves its beginning readable, so the conversion
        // gets as far as the first of the 4 rows of Indici and must name that place.
        QTest::newRow("damaged") << fixture.left(192512) << false << "Table Indici, row 1 of 4"
                                 << "language.ini";
        QTest::newRow("in use") << fixture << true << "another copy of Enocell has it open"
                                << "language.ini";
        QTest::newRow("random bytes") << QByteArray(8192, '\x5a') << false << "enocell.mdb"
                                      << "language.ini";
        QTest::newRow("damaged, in Italian")
            << fixture.left(192512) << false << "e nessun file è stato modificato. Tabella Indici, riga 1 di 4"
            << "italiano.lng";
    }
    void stopsWhenItCannotConvert()
    {
        REQUIRE_FIXTURE(accessFixture());
        QFETCH(QByteArray, database);
        QFETCH(bool, locked);
        QFETCH(QString, told);
        QFETCH(QString, language);
        OldDataDirectory dir(database, language);
        // Made in each row but acquired only for "in use". It is taken before the folder is
        // listed, so the lock file belongs to the expected content, and it stays held until the
        // test ends.
        db::LockFile running(dir.file("enocell.ldb"));
        if (locked)
            running.acquire();
        const auto before = folderContent(dir.path());

        QVERIFY(!dir.start());

        const QStringList errors = dir.shown(MessageBox::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(told), qPrintable(errors.first()));
        QCOMPARE(dir.shown(MessageBox::Kind::Notice), QStringList());
        // Names and bytes are compared, hidden files included, so a half-made copy left behind
        // fails the test as surely as a changed database.
        QCOMPARE(folderContent(dir.path()), before);
    }
};

ENOCELL_TEST(StartConversionTest)
#include "StartConversionTest.moc"
