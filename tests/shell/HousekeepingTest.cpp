#include "ShellFiles.h"
#include "TestMain.h"

#include "ReadOnlyFolder.h"

#include "shell/MainForm.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDatabase = QStringLiteral("enocell.mdb");
const QString kBackup = QStringLiteral("enocell_backup.mdb");
const QString kLock = QStringLiteral("enocell.ldb");

qint64 count(const QString& databasePath, const char* sql)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return n;
}

qint64 cardCount(const QString& databasePath) { return count(databasePath, "SELECT count(*) FROM Schede"); }

qint64 uncommittedNotes(const QString& databasePath)
{
    return count(databasePath, "SELECT count(*) FROM Schede WHERE Note <> 'committed'");
}

// Rows written and deleted again leave free pages that a compaction removes.
void leaveFreePages(const TempDataDir& dir)
{
    dir.exec("CREATE TABLE Scratch (t TEXT)");
    dir.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
             "INSERT INTO Scratch SELECT printf('%.2000c', 'x') FROM n");
    dir.exec("DROP TABLE Scratch");
}

qint64 freePages(const TempDataDir& dir) { return dir.scalar("PRAGMA freelist_count").toLongLong(); }
qint64 freePages(const QString& path) { return count(path, "PRAGMA freelist_count"); }

// The bytes of a sound SQLite file made by `sql`.
QByteArray databaseBytes(const char* sql)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("made.db");
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &h);
    const bool made = sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    QFile f(path);
    return made && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The size the file would have after SQLite's own VACUUM, found on a copy.
qint64 vacuumedSize(const QString& path)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.db");
    QFile::copy(path, copy);
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(copy).constData(), &h);
    sqlite3_exec(h, "VACUUM", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return QFileInfo(copy).size();
}

ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({"*.copying", "*.compacting"}, QDir::AllEntries | QDir::System);
}

}

// What the start does to the database files before it connects.
class HousekeepingTest : public QObject {
    Q_OBJECT
private slots:
    void noLockFileBacksUpAndCompacts()
    {
        RunningProgram f([](TempDataDir& d) {
            addCard(d, {{"Descrizione", "Barolo"}});
            leaveFreePages(d);
            QVERIFY(freePages(d) > 0);
        });
        QVERIFY(started(f));
        QVERIFY(f.startMessages.isEmpty());
        QCOMPARE(cardCount(f.dir.file(kBackup)), 1);
        QCOMPARE(freePages(f.dir), 0);
        QCOMPARE(QFileInfo(f.dir.databasePath()).size(), vacuumedSize(f.dir.databasePath()));
        QVERIFY(QFile::exists(f.dir.file(kLock))); // the program now holds the database
        f.program.reset();
        QVERIFY(!QFile::exists(f.dir.file(kLock)));
    }

    void lockFileLeavesEverythingAlone()
    {
        QByteArray before;
        RunningProgram f([&](TempDataDir& d) {
            leaveFreePages(d);
            writeFile(d.file(kBackup), "old backup");
            writeFile(d.file(kLock), ""); // left by a crashed run, or somebody has it open
            before = fileDigest(d.databasePath());
        });
        QVERIFY(started(f));
        QCOMPARE(fileDigest(f.dir.databasePath()), before);
        QCOMPARE(fileDigest(f.dir.file(kBackup)), QCryptographicHash::hash("old backup", QCryptographicHash::Sha256));
        QVERIFY(freePages(f.dir) > 0);
    }

    // A file with nothing to give back is not rewritten at every start.
    void compactDatabaseIsLeftAsItIs()
    {
        ino_t before = 0;
        RunningProgram f([&](TempDataDir& d) {
            addCard(d, {{"Descrizione", "Barolo"}});
            d.exec("VACUUM");
            before = inode(d.databasePath());
        });
        QVERIFY(started(f));
        QVERIFY(f.startMessages.isEmpty());
        QCOMPARE(inode(f.dir.databasePath()), before);
        QCOMPARE(cardCount(f.dir.file(kBackup)), 1);
    }

    // A cellar kept elsewhere and linked into the data directory stays the
    // one the program works on: compacted where it lives, the link kept.
    void linkedDatabaseIsCompactedWhereItLives_data()
    {
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("symbolic link") << true;
        QTest::newRow("hard link") << false;
    }
    void linkedDatabaseIsCompactedWhereItLives()
    {
        QFETCH(bool, symbolic);
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath("cellar.mdb");
        RunningProgram f([&](TempDataDir& d) {
            addCard(d, {{"Descrizione", "Barolo"}});
            leaveFreePages(d);
            QVERIFY(QFile::rename(d.databasePath(), real));
            if (symbolic)
                QVERIFY(QFile::link(real, d.databasePath()));
            else
                QCOMPARE(::link(QFile::encodeName(real).constData(), QFile::encodeName(d.databasePath()).constData()),
                         0);
        });
        QVERIFY(started(f));
        QVERIFY(f.startMessages.isEmpty());
        if (symbolic)
            QCOMPARE(QFileInfo(f.dir.databasePath()).symLinkTarget(), real);
        else
            QCOMPARE(inode(f.dir.databasePath()), inode(real));
        QCOMPARE(freePages(real), 0);
        QCOMPARE(cardCount(f.dir.file(kBackup)), 1);
        QVERIFY(leftovers(f.dir.path()).isEmpty());
        QVERIFY(leftovers(elsewhere.path()).isEmpty());
        // What the program writes reaches the real file.
        f.main().context().database().execute(R"(UPDATE "Schede" SET "Note" = 'seen')");
        QCOMPARE(count(real, "SELECT count(*) FROM Schede WHERE Note = 'seen'"), 1);
    }

    // Where the linked file's folder cannot take the compacted copy, the
    // compaction is skipped with a message and the start goes on.
    void linkIntoReadOnlyFolderIsNotCompacted()
    {
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath("cellar.mdb");
        QByteArray before;
        std::unique_ptr<ReadOnlyFolder> readOnly;
        RunningProgram f([&](TempDataDir& d) {
            leaveFreePages(d);
            QVERIFY(QFile::rename(d.databasePath(), real));
            QVERIFY(QFile::link(real, d.databasePath()));
            before = fileDigest(real);
            readOnly = std::make_unique<ReadOnlyFolder>(elsewhere.path());
        });
        const bool held = readOnly->held();
        readOnly.reset();
        if (!held)
            QSKIP("this file system cannot make a folder read-only for this user");
        QVERIFY(started(f));
        QCOMPARE(f.startMessages.size(), 1);
        QVERIFY2(f.startMessages.first().contains("not compacted"), qPrintable(f.startMessages.first()));
        QVERIFY(f.startMessages.first().contains(elsewhere.path()));
        QVERIFY(QFileInfo(f.dir.databasePath()).isSymLink());
        QCOMPARE(fileDigest(real), before);
        QVERIFY(freePages(real) > 0);
    }

    // A killed start leaves its half-made copies (each as large as the
    // cellar), and its lock file too; the next start removes them.
    void leftoversOfAKilledStartAreRemoved_data()
    {
        QTest::addColumn<bool>("lockFileLeft");
        QTest::newRow("lock file left") << true;
        QTest::newRow("no lock file") << false;
    }
    void leftoversOfAKilledStartAreRemoved()
    {
        QFETCH(bool, lockFileLeft);
        RunningProgram f([&](TempDataDir& d) {
            writeFile(d.file(kBackup + ".copying"), QByteArray(100000, 'c'));
            writeFile(d.file(kDatabase + ".compacting"), QByteArray(100000, 'k'));
            if (lockFileLeft)
                writeFile(d.file(kLock), "");
        });
        QVERIFY(started(f));
        QVERIFY(f.startMessages.isEmpty());
        QVERIFY(leftovers(f.dir.path()).isEmpty());
    }

    // The old backup goes only when a whole copy takes its place: here the
    // copy cannot be made (something that is not a file holds its
    // temporary name), and the old backup stays.
    void failedCopyKeepsTheOldBackup()
    {
        RunningProgram f([](TempDataDir& d) {
            writeFile(d.file(kBackup), "old backup");
            QVERIFY(QDir(d.path()).mkpath(kBackup + ".copying/busy"));
        });
        QVERIFY(started(f));
        QCOMPARE(fileDigest(f.dir.file(kBackup)), QCryptographicHash::hash("old backup", QCryptographicHash::Sha256));
    }

    // With a lock file left by a crash the start checks nothing; a damaged
    // file then fails on opening, and the message says as much as the
    // check's would, and that the lock file may be stale.
    void damagedFileWithStaleLockFileSaysWhy_data()
    {
        QTest::addColumn<bool>("italian");
        QTest::addColumn<QString>("why");
        QTest::newRow("english") << false << "crash";
        QTest::newRow("italiano") << true << "arresto improvviso";
    }
    void damagedFileWithStaleLockFileSaysWhy()
    {
        QFETCH(bool, italian);
        QFETCH(QString, why);
        RunningProgram f([&](TempDataDir& d) {
            if (italian) {
                QFile::remove(d.file("language.ini"));
                QVERIFY(QFile::copy(d.file("italiano.lng"), d.file("language.ini")));
            }
            QVERIFY(QFile::copy(d.databasePath(), d.file(kBackup)));
            QFile db(d.databasePath());
            QVERIFY(db.open(QIODevice::ReadWrite));
            QByteArray bytes = db.readAll();
            for (qsizetype i = 4096; i < bytes.size(); i += 7)
                bytes[i] = char(0xA5);
            db.seek(0);
            db.write(bytes);
            db.close();
            writeFile(d.file(kLock), "");
        });
        QVERIFY(!started(f));
        QCOMPARE(f.startMessages.size(), 1);
        const QString message = f.startMessages.first();
        for (const QString& part : {f.dir.databasePath(), f.dir.file(kBackup), f.dir.file(kLock), why})
            QVERIFY2(message.contains(part), qPrintable(message));
    }

    // A backup that can be neither deleted nor replaced (here a folder in its
    // place) does not keep the compaction from running.
    void failedCopyStillCompacts()
    {
        RunningProgram f([](TempDataDir& d) {
            leaveFreePages(d);
            QVERIFY(QDir(d.path()).mkdir(kBackup));
        });
        QVERIFY(started(f));
        QVERIFY(f.startMessages.isEmpty());
        QVERIFY(QFileInfo(f.dir.file(kBackup)).isDir());
        QCOMPARE(freePages(f.dir), 0);
        QVERIFY(!QFile::exists(f.dir.file(kBackup + ".copying")));
    }

    // The last good backup is never replaced by a file that cannot be used:
    // the engine's message is shown and the program ends before connecting.
    void unusableDatabaseKeepsTheBackup_data()
    {
        QTest::addColumn<QByteArray>("database"); // empty: no database file
        QTest::addColumn<QString>("message");
        QByteArray damaged;
        {
            // A real database whose pages past the header are overwritten.
            TempDataDir source;
            QFile db(source.databasePath());
            QVERIFY(db.open(QIODevice::ReadOnly));
            damaged = db.readAll();
            for (qsizetype i = 4096; i < damaged.size(); i += 7)
                damaged[i] = char(0xA5);
        }
        QTest::newRow("damaged") << damaged << "cannot be used";
        QTest::newRow("not a database") << QByteArray("this is not a database, just some text") << "cannot be used";
        QTest::newRow("missing") << QByteArray() << "Could not find file";
        // Sound SQLite files that are no cellar pass the integrity check.
        QTest::newRow("another program's file")
            << databaseBytes("CREATE TABLE Clienti (Nome TEXT); INSERT INTO Clienti VALUES ('Rossi');")
            << "it is not an Enocell cellar (it has no table Configurazione)";
        TempDataDir lacking;
        lacking.exec(R"(ALTER TABLE "Schede" DROP COLUMN "Prezzo_Acq")");
        QTest::newRow("a column missing")
            << readFileBytes(lacking.databasePath()) << "its table Schede has no column Prezzo_Acq";
    }
    void unusableDatabaseKeepsTheBackup()
    {
        QFETCH(QByteArray, database);
        QFETCH(QString, message);
        QByteArray backup;
        RunningProgram f([&](TempDataDir& d) {
            QVERIFY(QFile::copy(d.databasePath(), d.file(kBackup)));
            backup = fileDigest(d.file(kBackup));
            QFile::remove(d.databasePath());
            if (!database.isEmpty())
                writeFile(d.databasePath(), database);
        });
        QVERIFY(!started(f));
        QCOMPARE(f.startMessages.size(), 1);
        QVERIFY2(f.startMessages.first().contains(message), qPrintable(f.startMessages.first()));
        QCOMPARE(fileDigest(f.dir.file(kBackup)), backup);
        QCOMPARE(cardCount(f.dir.file(kBackup)), 0);
        QCOMPARE(QFile::exists(f.dir.databasePath()), !database.isEmpty());
        if (!database.isEmpty()) {
            QCOMPARE(fileDigest(f.dir.databasePath()), QCryptographicHash::hash(database, QCryptographicHash::Sha256));
            // Two sentences, the first one ended whatever the engine's message.
            QVERIFY2(f.startMessages.first().contains(QRegularExpression("[.)] The last backup, [^ ]+, is kept")),
                     qPrintable(f.startMessages.first()));
        }
        QVERIFY(!QFile::exists(f.dir.file(kLock)));
        QVERIFY(leftovers(f.dir.path()).isEmpty());
    }

    // A writer that died inside a transaction leaves its pages half written
    // and a hot journal beside the file; the backup must be taken from the
    // recovered file, never from the half-written one.
    void crashedWriterIsRecoveredBeforeTheCopy()
    {
        const char* fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                           "INSERT INTO Schede (Descrizione, Note) SELECT 'Wine ' || i, 'committed' FROM n";
        QString alone;
        RunningProgram f([&](TempDataDir& d) {
            // A writer with a tiny page cache spills its uncommitted pages into
            // the file; the file and its journal are taken as a crash leaves them.
            TempDataDir writerDir;
            writerDir.exec(fill);
            sqlite3* w = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(writerDir.databasePath()).constData(), &w), SQLITE_OK);
            QCOMPARE(sqlite3_exec(w, "PRAGMA cache_size=5; BEGIN; UPDATE Schede SET Note = printf('%.90c', 'u');",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            QVERIFY(QFile::exists(writerDir.databasePath() + "-journal"));
            QFile::remove(d.databasePath());
            QVERIFY(QFile::copy(writerDir.databasePath(), d.databasePath()));
            QVERIFY(QFile::copy(writerDir.databasePath() + "-journal", d.databasePath() + "-journal"));
            sqlite3_close_v2(w); // rolls back
            alone = d.file("alone.mdb");
            QVERIFY(QFile::copy(d.databasePath(), alone));
        });
        // The fixture shows the fault: the file alone holds uncommitted notes.
        QVERIFY(uncommittedNotes(alone) > 0);

        QVERIFY(started(f));
        QVERIFY(f.startMessages.isEmpty());
        QVERIFY(!QFile::exists(f.dir.databasePath() + "-journal"));
        QCOMPARE(uncommittedNotes(f.dir.file(kBackup)), 0);
        QCOMPARE(cardCount(f.dir.file(kBackup)), 2000);
    }

    void readOnlyDataDirectoryIsRefused()
    {
        QByteArray before;
        std::unique_ptr<ReadOnlyFolder> readOnly;
        RunningProgram f([&](TempDataDir& d) {
            before = fileDigest(d.databasePath());
            readOnly = std::make_unique<ReadOnlyFolder>(d.path());
        });
        const bool held = readOnly->held();
        readOnly.reset();
        if (!held)
            QSKIP("this file system cannot make a folder read-only for this user");
        QVERIFY(!started(f));
        QCOMPARE(f.startMessages.size(), 1);
        QVERIFY(f.startMessages.first().contains("read-only"));
        QCOMPARE(fileDigest(f.dir.databasePath()), before);
        QVERIFY(!QFile::exists(f.dir.file(kBackup)));
    }
};
ENOCELL_TEST(HousekeepingTest)

// The file copy of the housekeeping, called as the main window's method.
class TrasferisciTest : public QObject {
    Q_OBJECT
private slots:
    void cases_data()
    {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QString>("destinationFolder"); // "" = the same folder
        QTest::addColumn<QString>("destinationName");
        QTest::addColumn<QByteArray>("destinationBefore"); // empty: no file there
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("expectedAt");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("new file") << "a.txt"
                                  << ""
                                  << "b.txt" << QByteArray() << true << "b.txt" << QByteArray("source");
        QTest::newRow("overwrites") << "a.txt"
                                    << ""
                                    << "b.txt" << QByteArray("older") << true << "b.txt" << QByteArray("source");
        QTest::newRow("empty name = source name")
            << "a.txt"
            << "other"
            << "" << QByteArray() << true << "other/a.txt" << QByteArray("source");
        QTest::newRow("onto itself") << "a.txt"
                                     << ""
                                     << "" << QByteArray() << true << "a.txt" << QByteArray("source");
        QTest::newRow("missing source") << "none.txt"
                                        << ""
                                        << "b.txt" << QByteArray("older") << false << "b.txt" << QByteArray("older");
        QTest::newRow("missing folder") << "a.txt"
                                        << "nowhere"
                                        << "b.txt" << QByteArray() << false << "nowhere/b.txt" << QByteArray();
    }
    void cases()
    {
        QFETCH(QString, sourceName);
        QFETCH(QString, destinationFolder);
        QFETCH(QString, destinationName);
        QFETCH(QByteArray, destinationBefore);
        QFETCH(bool, result);
        QFETCH(QString, expectedAt);
        QFETCH(QByteArray, expected);
        RunningProgram f;
        QVERIFY(started(f));
        const QString dir = f.dir.dataDir();
        writeFile(dir + "a.txt", "source");
        QDir(dir).mkdir("other");
        const QString destinationDir = destinationFolder.isEmpty() ? dir : dir + destinationFolder + "/";
        if (!destinationBefore.isEmpty())
            writeFile(destinationDir + (destinationName.isEmpty() ? sourceName : destinationName), destinationBefore);

        QCOMPARE(f.main().trasferisci(dir, sourceName, destinationDir, destinationName), result);
        QFile out(dir + expectedAt);
        if (expected.isEmpty()) {
            QVERIFY(!out.exists());
        } else {
            QVERIFY(out.open(QIODevice::ReadOnly));
            QCOMPARE(out.readAll(), expected);
        }
        QVERIFY(QDir(destinationDir).entryList({"*.copying"}).isEmpty());
    }
};
ENOCELL_TEST(TrasferisciTest)

#include "HousekeepingTest.moc"
