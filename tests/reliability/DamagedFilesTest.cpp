/*
 * Puts one kind of damage at a time into a temporary data directory and checks that opening it is
 * refused with a message naming the trouble, and that nothing on disk changes. The same table of
 * cases feeds two tests: one calls the database component directly, the other starts the whole
 * program with the damaged folder as current directory. Both take a listing after the damage and
 * compare it with a second one after the refusal, so a stray journal, lock file or changed
 * permission counts as a failure.
 */
#include "TempDataDir.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "db/Database.h"
#include "os/MessageBox.h"
#include "os/Modal.h"
#include "shell/Program.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTest>

namespace {

// The ways a data directory can be spoilt; damage() carries out each of them except
// MissingDataDirectory, which the tests arrange themselves.
enum class Damage { ZeroBytes, Truncated, RandomBytes, ReadOnly, Directory, MissingDataDirectory, LockDirectory };

}

// Lets Damage travel through the test table as a column type. The macro specialises a Qt template
// and so has to stand at global scope, which is why the unnamed namespace is closed and opened
// again around it.
Q_DECLARE_METATYPE(Damage)

namespace {

// Every file and folder under `path` with a digest of its content.
QMap<QString, QByteArray> listing(const QString& path)
{
    QMap<QString, QByteArray> entries;
    // Hidden and system entries are included, so that leftovers which a plain listing would skip
    // are compared too.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QByteArray digest = "folder";
        if (!it.fileInfo().isDir()) {
            QFile f(file);
            digest = f.open(QIODevice::ReadOnly)
                         ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
                         : QByteArray("unreadable");
            // Permissions are part of the digest: a read-only file that was made writable shows up
            // even with its bytes unchanged.
            digest += ' ' + QByteArray::number(int(it.fileInfo().permissions()), 16);
        }
        entries.insert(QDir(path).relativeFilePath(file), digest);
    }
    return entries;
}

// Puts the damage in place in a data directory holding a few cards. The
// missing data directory is the caller's: the folder goes once it is current.
void damage(TempDataDir& dir, Damage kind, int truncateTo)
{
    // The card goes in first, while the database can still be written; the damage is then done to
    // a file with real content.
    addCard(dir, {{"Descrizione", "Barolo"}, {"Quantita", 6.0}});
    const QString database = dir.databasePath();
    switch (kind) {
    case Damage::ZeroBytes: writeFile(database, {}); break;
    case Damage::Truncated: {
        const QByteArray whole = readFile(database);
        // A count of 0 or more is the length kept, a negative one is added to the size: -1 on a
        // file of 20480 bytes keeps 20479.
        writeFile(database, whole.left(truncateTo >= 0 ? truncateTo : whole.size() + truncateTo));
        break;
    }
    case Damage::RandomBytes: writeFile(database, randomBytes(64 * 1024, 13)); break;
    case Damage::ReadOnly:
        QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        break;
    case Damage::Directory:
        QVERIFY(QFile::remove(database));
        // Makes a folder with the database's name and another folder within it, so it is not even
        // an empty directory.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("enocell.mdb/inside")));
        break;
    // The database stays whole here; only the name of its lock file is taken by a folder.
    case Damage::LockDirectory: QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("enocell.ldb"))); break;
    case Damage::MissingDataDirectory: break;
    }
}

void addCases()
{
    // The message column holds a fragment of the expected text. Where it is just "enocell.mdb",
    // the wording is left open and only the file has to be named.
    QTest::addColumn<Damage>("kind");
    QTest::addColumn<int>("truncateTo"); // bytes kept; negative: bytes cut off the end
    QTest::addColumn<QString>("message");
    QTest::newRow("zero bytes") << Damage::ZeroBytes << 0 << "is empty";
    QTest::newRow("cut in the header") << Damage::Truncated << 50 << "enocell.mdb";
    QTest::newRow("first page only") << Damage::Truncated << 4096 << "enocell.mdb";
    QTest::newRow("cut in a page") << Damage::Truncated << 10000 << "enocell.mdb";
    QTest::newRow("last byte missing") << Damage::Truncated << -1 << "enocell.mdb";
    QTest::newRow("random bytes") << Damage::RandomBytes << 0 << "not a database";
    QTest::newRow("read-only") << Damage::ReadOnly << 0 << "read-only";
    QTest::newRow("directory in its place") << Damage::Directory << 0 << "is not a database file";
    QTest::newRow("missing data directory") << Damage::MissingDataDirectory << 0 << "does not exist";
    QTest::newRow("lock file unusable") << Damage::LockDirectory << 0 << "enocell.ldb";
}

}

// A damaged or odd database file, lock file or data directory gives a clear
// message and leaves every file as it was, both in the database component and
// at the program's start.
class DamagedFilesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_previousDir = QDir::currentPath(); }
    // The current directory belongs to the whole process. Qt Test runs this even after a failed
    // check, so a later test does not inherit a temporary folder.
    void cleanup() { QDir::setCurrent(m_previousDir); }

    void databaseComponentRefuses_data() { addCases(); }
    void databaseComponentRefuses()
    {
        QFETCH(Damage, kind);
        QFETCH(int, truncateTo);
        QFETCH(QString, message);
        TempDataDir dir;
        damage(dir, kind, truncateTo);
        QString path = dir.databasePath();
        if (kind == Damage::MissingDataDirectory) {
            // For the component a path into a folder that was never made is enough. The complaint
            // is then about the file, so the table's wording, which fits the program's start, is
            // replaced.
            path = dir.file(QStringLiteral("gone/enocell.mdb"));
            message = QStringLiteral("Could not find file");
        }
        // Taken after the damage, so it records the spoilt state that must survive the refusal.
        const auto before = listing(dir.path());

        db::Database database;
        database.setFileName(path);
        try {
            database.open();
            QFAIL("the database opened");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(message) && e.message().contains(path), qPrintable(e.message()));
        }
        QVERIFY(!database.isOpen());
        if (kind != Damage::LockDirectory) { // the check does not need the lock file
            try {
                db::Database::checkIntegrity(path);
                QFAIL("the check passed");
            } catch (const AppError& e) {
                QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            }
        }
        QCOMPARE(listing(dir.path()), before);
    }

    void programStartRefuses_data() { addCases(); }
    void programStartRefuses()
    {
        QFETCH(Damage, kind);
        QFETCH(int, truncateTo);
        QFETCH(QString, message);
        TempDataDir dir;
        damage(dir, kind, truncateTo);
        const auto before = listing(dir.path());
        // The root directory is watched as well, since a program whose folder is gone could end up
        // creating files there.
        const auto rootBefore = QDir::root().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // The program is given no path, so the current directory has to be set before it starts.
        // In the missing-folder case the directory is removed only after it has become current.
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString gone = dir.path();
        if (kind == Damage::MissingDataDirectory)
            QVERIFY(QDir(dir.path()).removeRecursively());

        ScriptedMessageBox box;
        ScriptedModal modal;
        FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        MessageBox::install(&box);
        Modal::install(&modal);
        Clock::install(&clock);
        bool started = true;
        {
            // The inner block destroys the program while the scripted box, modal and clock are
            // still installed, so its destructor can still use them.
            Program program;
            started = program.start();
        }
        MessageBox::install(nullptr);
        Modal::install(nullptr);
        Clock::install(nullptr);
        QDir::setCurrent(m_previousDir);

        QVERIFY(!started);
        // One refusal means one message: a second box for the same trouble fails the test.
        QCOMPARE(box.shown.size(), 1);
        QCOMPARE(box.shown.first().kind, MessageBox::Kind::Error);
        const QString shown = box.shown.first().text;
        QVERIFY2(shown.contains(message), qPrintable(shown));
        if (kind == Damage::MissingDataDirectory) {
            // The program started in a folder that is gone must say so, and
            // must not go looking for its files elsewhere (at the root).
            QVERIFY2(!shown.contains(QLatin1String("'/enocell.mdb'")), qPrintable(shown));
            QDir().mkpath(gone); // for the folder's own removal
        } else {
            QVERIFY2(shown.contains(gone), qPrintable(shown));
            QCOMPARE(listing(dir.path()), before);
        }
        QCOMPARE(QDir::root().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), rootBefore);
    }

private:
    QString m_previousDir;
};

ENOCELL_TEST(DamagedFilesTest)
#include "DamagedFilesTest.moc"
