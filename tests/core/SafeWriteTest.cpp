/*
 * Tests how a file gets new contents whole: writeWholeFile in its three modes, SafeWrite used step
 * by step, and copyReplacing. The results are judged from outside, by the bytes, links,
 * permissions and names found in a temporary folder afterwards. For the order of steps,
 * WatchedFileSystem is installed in place of the real file system; it records what SafeWrite asks
 * for and can refuse one kind of step.
 */
#include "TestMain.h"

#include "core/FileSystem.h"
#include "core/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// A failed check returns from this helper only; the test is marked as failed but its body goes on.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The real file system, telling what reaches it and failing one kind of step.
class WatchedFileSystem : public FileSystem {
public:
    // The object installs itself for its own lifetime, and the destructor takes the pointer back,
    // so it has to be declared before the write it watches and outlive it.
    WatchedFileSystem() { install(this); }
    ~WatchedFileSystem() override { install(nullptr); }
    // step() stands left of the &&, so a refused step is recorded but never reaches the disk.
    bool rename(const QString& from, const QString& to) override
    {
        return step("rename", to) && FileSystem::rename(from, to);
    }
    bool renameWithoutReplacing(const QString& from, const QString& to) override
    {
        // Recorded under the same word as the plain rename, so failing = "rename" stops both
        // kinds.
        return step("rename", to) && FileSystem::renameWithoutReplacing(from, to);
    }
    bool sync(const QString& path) override { return step("sync", path) && FileSystem::sync(path); }
    bool syncFolder(const QString& path) override { return step("syncFolder", path) && FileSystem::syncFolder(path); }

    // The kind of step to refuse. Empty refuses none, since no step has an empty name.
    QString failing;
    QStringList steps;

private:
    bool step(const QString& what, const QString& path)
    {
        // Written down before the verdict, so the step that fails is in the list as well. Only the
        // last part of the path is kept.
        steps << what + ' ' + QFileInfo(path).fileName();
        return what != failing;
    }
};

// The permission bits, following links. 07777 stands for a failed stat: a result masked with 0777
// can never equal it, so a missing file cannot pass for an expected mode.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 07777;
}

}

// New contents take a file's name only whole, and what had the name before is
// kept or replaced as each kind of write asks.
class SafeWriteTest : public QObject {
    Q_OBJECT
private slots:
    void whatHasTheNameIsReplacedOrKeptAsAsked_data()
    {
        QTest::addColumn<SafeWrite::Mode>("mode");
        QTest::addColumn<QString>("before"); // "", "file", "link" to a file, "dangling" link
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("linkKept");
        QTest::addColumn<QByteArray>("elsewhere"); // the file the link leads to, after
        using M = SafeWrite::Mode;
        QTest::newRow("replace, nothing there") << M::Replace << "" << true << false << QByteArray("<none>");
        QTest::newRow("replace a file") << M::Replace << "file" << true << false << QByteArray("<none>");
        // Replace takes the link's own name: out.txt becomes an ordinary file, and the file the
        // link led to keeps "old".
        QTest::newRow("replace a link itself") << M::Replace << "link" << true << false << QByteArray("old");
        QTest::newRow("through a link") << M::ReplaceLinkTarget << "link" << true << true << QByteArray("new");
        // The target does not exist yet, so writing through the link creates it and the link
        // stays.
        QTest::newRow("through a dangling link")
            << M::ReplaceLinkTarget << "dangling" << true << true << QByteArray("new");
        QTest::newRow("create, nothing there") << M::CreateOnly << "" << true << false << QByteArray("<none>");
        QTest::newRow("create over a file") << M::CreateOnly << "file" << false << false << QByteArray("<none>");
        QTest::newRow("create over a link") << M::CreateOnly << "link" << false << true << QByteArray("old");
        // The link leads nowhere, but its name is taken. A check that follows links would see
        // nothing there and replace it.
        QTest::newRow("create over a dangling link")
            << M::CreateOnly << "dangling" << false << true << QByteArray("<none>");
    }
    void whatHasTheNameIsReplacedOrKeptAsAsked()
    {
        QFETCH(SafeWrite::Mode, mode);
        QFETCH(QString, before);
        QFETCH(bool, written);
        QFETCH(bool, linkKept);
        QFETCH(QByteArray, elsewhere);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt"), other = dir.filePath("other.txt");
        if (before == "file")
            put(path, "old");
        if (before == "link")
            put(other, "old");
        // For "dangling" only the link is made; other.txt was not written above, so its target is
        // missing.
        if (before == "link" || before == "dangling")
            QVERIFY(QFile::link(other, path));

        QCOMPARE(writeWholeFile(path, "new", mode), written);

        QCOMPARE(QFileInfo(path).isSymLink(), linkKept);
        QCOMPARE(contents(other), elsewhere);
        if (written)
            QCOMPARE(contents(path), QByteArray("new"));
        else if (before == "file")
            QCOMPARE(contents(path), QByteArray("old"));
        // System is needed to list dangling links and Hidden to list names starting with a dot;
        // without them a leftover could go unseen.
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
        left.removeAll("out.txt");
        left.removeAll("other.txt");
        QCOMPARE(left, QStringList()); // no temporary file stays behind
    }

    // The bytes reach the disk before the name does, and the name before the
    // call returns; a step that fails leaves the old file and no temporary.
    void theNameFollowsTheSyncedBytes_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("stepsTaken");
        // The count includes the step that fails: a refused sync is step 1 and nothing follows it,
        // a refused rename is step 2 and the folder is not synced.
        QTest::newRow("every step done") << "" << 3;
        QTest::newRow("sync fails") << "sync" << 1;
        QTest::newRow("rename fails") << "rename" << 2;
    }
    void theNameFollowsTheSyncedBytes()
    {
        QFETCH(QString, failing);
        QFETCH(int, stepsTaken);
        QTemporaryDir dir;
        const QString path = dir.filePath("language.ini");
        put(path, "old");
        // Narrowed to the owner, so the check of the group and other bits below tells whether the
        // new file took the old one's mode or a default one.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        WatchedFileSystem fs;
        fs.failing = failing;
        {
            // The block ends this object's life before the folder is listed, so whatever its
            // destructor removes is gone by then.
            SafeWrite out(path);
            QFileDevice* file = out.open();
            QVERIFY(file);
            file->write("new");
            QCOMPARE(out.commit(), failing.isEmpty());
            const QString temporary = QFileInfo(out.temporaryPath()).fileName();
            const QString folder = QFileInfo(dir.path()).fileName();
            // The full order of a good write. A failing row expects a prefix of it, so with "sync"
            // failing only the first entry may appear.
            const QStringList all{"sync " + temporary, "rename language.ini", "syncFolder " + folder};
            QCOMPARE(fs.steps, all.mid(0, stepsTaken));
        }
        QCOMPARE(contents(path), failing.isEmpty() ? QByteArray("new") : QByteArray("old"));
        // The replaced file's permissions carry over.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"language.ini"});
    }

    // Whatever writes the new file (by its device, by its path, by a copy),
    // it has the replaced file's mode, and a copy of a database is never more
    // open than the database.
    void theReplacedFilesModeIsKept_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("sourceMode");
        QTest::addColumn<int>("targetMode"); // -1: no file there yet
        QTest::addColumn<int>("expected");
        QTest::newRow("written over a private file") << "device" << 0 << 0600 << 0600;
        QTest::newRow("written by path over a private file") << "path" << 0 << 0600 << 0600;
        // 0664 lets the group write, which a usual umask of 022 would take away, so the mode has
        // to be set and not merely left to the creation.
        QTest::newRow("written by path over a shared file") << "path" << 0 << 0664 << 0664;
        QTest::newRow("a copy over a private file") << "copy" << 0644 << 0600 << 0600;
        // The target allows more than the database here, and the result is the narrower of the
        // two: 0644 and 0600 share only 0600.
        QTest::newRow("a copy of a private file") << "copy" << 0600 << 0644 << 0600;
        QTest::newRow("a new copy of a private file") << "copy" << 0600 << -1 << 0600;
        QTest::newRow("a copy over a read-only file") << "copy" << 0644 << 0400 << 0400;
    }
    void theReplacedFilesModeIsKept()
    {
        // A source mode of 0 means that the row does not care, and the source then gets 0644.
        QFETCH(QString, how);
        QFETCH(int, sourceMode);
        QFETCH(int, targetMode);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString source = dir.filePath("enocell.mdb"), target = dir.filePath("enocell_backup.mdb");
        put(source, "database");
        ::chmod(QFile::encodeName(source).constData(), mode_t(sourceMode ? sourceMode : 0644));
        // The mode is set after the contents are written, since a 0400 file could not be opened
        // for writing by put().
        if (targetMode >= 0) {
            put(target, "old");
            ::chmod(QFile::encodeName(target).constData(), mode_t(targetMode));
        }
        if (how == "copy") {
            QVERIFY(copyReplacing(source, target));
        } else {
            SafeWrite out(target, SafeWrite::Mode::Replace);
            if (how == "device") {
                // Nothing is written through the device; an empty file is enough, as only the mode
                // is compared in the end.
                QVERIFY(out.open());
            } else {
                // open() is not called on this way, so commit() has to give the right mode to a
                // file written by path alone.
                put(out.temporaryPath(), "new"); // as a database engine writes its file
            }
            QVERIFY(out.commit());
        }
        QCOMPARE(int(modeOf(target)), expected);
    }

    // A temporary name of the caller's own, left over from a write cut short,
    // is cleared before the new one starts, and the copy lands whole.
    void aCopyClearsItsLeftoverTemporary()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("enocell.mdb"), backup = dir.filePath("enocell_backup.mdb");
        put(source, "database");
        put(backup, "old backup");
        // Stands for a copy cut short: partialCopyName gives the name that copyReplacing itself
        // uses for its unfinished file.
        put(partialCopyName(backup), "half a copy from a crash");
        QVERIFY(copyReplacing(source, backup));
        QCOMPARE(contents(backup), QByteArray("database"));
        QVERIFY(!QFileInfo::exists(partialCopyName(backup)));
        // With no source the call has to fail before it harms anything: the backup keeps its bytes
        // and no partial copy is left.
        QVERIFY(!copyReplacing(dir.filePath("missing.mdb"), backup));
        QCOMPARE(contents(backup), QByteArray("database"));
        QVERIFY(!QFileInfo::exists(partialCopyName(backup)));
    }
};

ENOCELL_TEST(SafeWriteTest)
#include "SafeWriteTest.moc"
