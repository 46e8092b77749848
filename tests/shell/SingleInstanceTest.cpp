#include "RunningProgram.h"
#include "TestMain.h"

#include "shell/MainForm.h"
#include "widgets/SingleInstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kProcessTimeoutMs = 60000;

QString programPath() { return QCoreApplication::applicationDirPath() + "/../enocell"; }

// A copy of the program in `dataDir`, with a runtime folder of the test's
// own, so a copy the developer runs meanwhile is not in the way.
void startProgram(QProcess& process, const QString& dataDir, const QString& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dataDir);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(programPath(), {});
}

// The lock file is held exclusively from the check to the compaction, then
// shared once the main window's connection is open.
bool connected(const QString& lockFile)
{
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool shared = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_RDLCK;
    ::close(fd);
    return shared;
}

}

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void laterCopyAsksTheFirstToComeForward()
    {
        const QString name = "enocell-test-" + QUuid::createUuid().toString(QUuid::Id128);
        auto first = std::make_unique<SingleInstance>(name);
        QVERIFY(first->claim());
        QSignalSpy asked(first.get(), &SingleInstance::activationRequested);
        SingleInstance second(name);
        QVERIFY(!second.claim());
        QTRY_COMPARE(asked.size(), 1);
        first.reset();
        // Once the first has gone, a new copy is the only one.
        SingleInstance third(name);
        QVERIFY(third.claim());
    }

    void mainWindowComesBackFromMinimised()
    {
        RunningProgram f;
        f.main().showMinimized();
        QVERIFY(f.main().isMinimized());
        f.main().bringToFront();
        QVERIFY(!f.main().isMinimized());
        QVERIFY(f.main().isVisible());
    }

    // A second copy, started in another data directory while the first runs,
    // ends at once without touching that directory.
    void secondProcessEndsWhileTheFirstRuns()
    {
        QVERIFY2(QFile::exists(programPath()), qPrintable(programPath()));
        QTemporaryDir runtime;
        TempDataDir firstDir, secondDir;
        QProcess first, second;
        startProgram(first, firstDir.path(), runtime.path());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(firstDir.file("enocell.ldb")), kProcessTimeoutMs);

        startProgram(second, secondDir.path(), runtime.path());
        QVERIFY(second.waitForFinished(kProcessTimeoutMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!QFile::exists(secondDir.file("enocell_backup.mdb")));
        QVERIFY(!QFile::exists(secondDir.file("enocell.ldb")));
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(kProcessTimeoutMs));
        QCOMPARE(first.exitCode(), 0);
    }

    // Told to stop by the system, the program ends as when closed: normal
    // exit, connection closed, lock file gone.
    void signalEndsTheRunCleanly_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalEndsTheRunCleanly()
    {
        QFETCH(int, signal);
        QTemporaryDir runtime;
        TempDataDir dir;
        QProcess program;
        startProgram(program, dir.path(), runtime.path());
        // Past its housekeeping (the backup made) and into its main window,
        // whose connection holds the lock file shared.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.file("enocell_backup.mdb")), kProcessTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(connected(dir.file("enocell.ldb")), kProcessTimeoutMs);
        ::kill(pid_t(program.processId()), signal);
        QVERIFY(program.waitForFinished(kProcessTimeoutMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFile::exists(dir.file("enocell.ldb")));
    }
};
ENOCELL_TEST(SingleInstanceTest)

#include "SingleInstanceTest.moc"
