#include "TestMain.h"
#include "ShellFixture.h"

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

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}

// What the start does to the database files before it connects.
class HousekeepingTest : public QObject {
    Q_OBJECT
private slots:
    void noLockFileBacksUpAndCompacts()
    {
        ShellFixture f;
        addCard(f.dir(), {{"Descrizione", "Barolo"}});
        leaveFreePages(f.dir());
        QVERIFY(freePages(f.dir()) > 0);
        QVERIFY(f.start());
        QVERIFY(f.box.shown.isEmpty());
        QVERIFY(f.exists(kBackup));
        QCOMPARE(cardCount(f.file(kBackup)), 1);
        QCOMPARE(freePages(f.dir()), 0);
        QVERIFY(f.exists(kLock)); // the program now holds the database
        f.stop();
        QVERIFY(!f.exists(kLock));
    }

    void lockFileLeavesEverythingAlone()
    {
        ShellFixture f;
        leaveFreePages(f.dir());
        writeFile(f.file(kBackup), "old backup");
        writeFile(f.file(kLock), ""); // left by a crashed run, or somebody has it open
        const QByteArray before = fileDigest(f.file(kDatabase));
        QVERIFY(f.start());
        QCOMPARE(fileDigest(f.file(kDatabase)), before);
        QCOMPARE(fileDigest(f.file(kBackup)), QCryptographicHash::hash("old backup", QCryptographicHash::Sha256));
        QVERIFY(freePages(f.dir()) > 0);
    }

    // A backup that can be neither deleted nor replaced (here a folder in its
    // place) does not keep the compaction from running.
    void failedCopyStillCompacts()
    {
        ShellFixture f;
        leaveFreePages(f.dir());
        QVERIFY(QDir(f.dir().path()).mkdir(kBackup));
        QVERIFY(f.start());
        QVERIFY(f.box.shown.isEmpty());
        QVERIFY(QFileInfo(f.file(kBackup)).isDir());
        QCOMPARE(freePages(f.dir()), 0);
        QVERIFY(!f.exists(kBackup + ".copying"));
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
        ShellFixture f;
        QVERIFY(QFile::copy(f.file(kDatabase), f.file(kBackup)));
        const QByteArray backup = fileDigest(f.file(kBackup));
        QFile::remove(f.file(kDatabase));
        if (!database.isEmpty())
            writeFile(f.file(kDatabase), database);

        QVERIFY(!f.start());
        QCOMPARE(f.box.shown.size(), 1);
        QCOMPARE(f.box.shown.first().kind, MessageBox::Kind::Error);
        QVERIFY2(f.box.shown.first().text.contains(message), qPrintable(f.box.shown.first().text));
        QCOMPARE(fileDigest(f.file(kBackup)), backup);
        QCOMPARE(cardCount(f.file(kBackup)), 0);
        QCOMPARE(f.exists(kDatabase), !database.isEmpty());
        QVERIFY(!f.exists(kLock));
    }

    // A writer that died inside a transaction leaves its pages half written
    // and a hot journal beside the file; the backup must be taken from the
    // recovered file, never from the half-written one.
    void crashedWriterIsRecoveredBeforeTheCopy()
    {
        ShellFixture f;
        const char* fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                           "INSERT INTO Schede (Descrizione, Note) SELECT 'Wine ' || i, 'committed' FROM n";
        {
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
            QFile::remove(f.file(kDatabase));
            QVERIFY(QFile::copy(writerDir.databasePath(), f.file(kDatabase)));
            QVERIFY(QFile::copy(writerDir.databasePath() + "-journal", f.file(kDatabase + "-journal")));
            sqlite3_close_v2(w); // rolls back
        }
        // The fixture shows the fault: the file alone holds uncommitted notes.
        const QString alone = f.file("alone.mdb");
        QVERIFY(QFile::copy(f.file(kDatabase), alone));
        QVERIFY(uncommittedNotes(alone) > 0);

        QVERIFY(f.start());
        QVERIFY(f.box.shown.isEmpty());
        QVERIFY(!f.exists(kDatabase + "-journal"));
        QCOMPARE(uncommittedNotes(f.file(kBackup)), 0);
        QCOMPARE(cardCount(f.file(kBackup)), 2000);
    }

    void readOnlyDataDirectoryIsRefused()
    {
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        ShellFixture f;
        const QByteArray before = fileDigest(f.file(kDatabase));
        QFile::setPermissions(f.dir().path(), QFile::ReadOwner | QFile::ExeOwner);
        const bool started = f.start();
        QFile::setPermissions(f.dir().path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!started);
        QCOMPARE(f.box.shown.size(), 1);
        QVERIFY(f.box.shown.first().text.contains("read-only"));
        QCOMPARE(fileDigest(f.file(kDatabase)), before);
        QVERIFY(!f.exists(kBackup));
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
        ShellFixture f;
        QVERIFY(f.start());
        const QString dir = f.dir().dataDir();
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
