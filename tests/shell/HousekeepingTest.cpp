#include "TestMain.h"
#include "ShellFiles.h"

#include "shell/MainForm.h"

#include <QTest>
#include <sqlite3.h>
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
        QVERIFY(!QFile::exists(f.dir.file(kLock)));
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
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QByteArray before;
        RunningProgram f([&](TempDataDir& d) {
            before = fileDigest(d.databasePath());
            QFile::setPermissions(d.path(), QFile::ReadOwner | QFile::ExeOwner);
        });
        QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
        QTest::newRow("new file") << "a.txt" << "" << "b.txt" << QByteArray() << true << "b.txt" << QByteArray("source");
        QTest::newRow("overwrites") << "a.txt" << "" << "b.txt" << QByteArray("older") << true << "b.txt" << QByteArray("source");
        QTest::newRow("empty name = source name") << "a.txt" << "other" << "" << QByteArray() << true << "other/a.txt" << QByteArray("source");
        QTest::newRow("onto itself") << "a.txt" << "" << "" << QByteArray() << true << "a.txt" << QByteArray("source");
        QTest::newRow("missing source") << "none.txt" << "" << "b.txt" << QByteArray("older") << false << "b.txt" << QByteArray("older");
        QTest::newRow("missing folder") << "a.txt" << "nowhere" << "b.txt" << QByteArray() << false << "nowhere/b.txt" << QByteArray();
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
