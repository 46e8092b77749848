#include "EngineCellar.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "core/UserText.h"
#include "data/ServerCellar.h"
#include "db/PgEngine.h"
#include "db/Query.h"
#include "shell/BackgroundBackup.h"
#include "shell/StartupHousekeeping.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString serverFileOf(const EngineCellar& cellar) { return db::Database::serverFileFor(cellar.dir().databasePath()); }

// The cards of a backup, opened where no connection file names a server.
qint64 cardsIn(const QString& file)
{
    QTemporaryDir elsewhere;
    const QString opened = elsewhere.filePath(QStringLiteral("enocell.mdb"));
    if (!QFile::copy(file, opened))
        return -1;
    db::Database copy;
    copy.setFileName(opened);
    copy.open();
    if (copy.onServer())
        return -1;
    db::Query count(copy);
    count.setSql(QStringLiteral(R"(SELECT count(*) FROM "Schede")"));
    count.open();
    return count.value(0, 0).toLongLong();
}

}

// The backup of a server's cellar: never at the start, once a day for the
// whole cellar, by one terminal at a time, as private as the connection file.
class ServerBackupTest : public QObject {
    Q_OBJECT
private slots:
    void onceADayByOneTerminalAtATime()
    {
        EngineCellar cellar(true, true);
        const QString backup = cellar.dir().file(QStringLiteral("enocell_backup.mdb"));
        // The start leaves it to the background.
        const housekeeping::Outcome start = housekeeping::run(cellar.dir().dataDir());
        QVERIFY2(start.notice.isEmpty(), qPrintable(start.notice.english()));
        QVERIFY(!QFileInfo::exists(backup));

        const ServerCellar setup{QStringLiteral(ENOCELL_SHARE_DIR)};
        QCOMPARE(setup.backUpWhenDue(serverFileOf(cellar), backup), ServerCellar::Backup::Taken);
        QVERIFY(cardsIn(backup) > 0);
        QCOMPARE(QFileInfo(backup).permissions(), QFileInfo(serverFileOf(cellar)).permissions());
        // Taken today, by this terminal or another: not again.
        QVERIFY(QFile::remove(backup));
        QCOMPARE(setup.backUpWhenDue(serverFileOf(cellar), backup), ServerCellar::Backup::NotDue);
        QVERIFY(!QFileInfo::exists(backup));
        // A day later, while another terminal is taking it: not at once.
        cellar.dir().exec(QStringLiteral("UPDATE enocell_backup SET taken = now() - interval '25 hours'"));
        {
            db::PgEngine other(cellar.connection());
            other.run("SELECT pg_advisory_lock(7308901717962943586)");
            QCOMPARE(setup.backUpWhenDue(serverFileOf(cellar), backup), ServerCellar::Backup::ByAnother);
        }
        QCOMPARE(setup.backUpWhenDue(serverFileOf(cellar), backup), ServerCellar::Backup::Taken);
        QVERIFY(cardsIn(backup) > 0);
    }

    // Taken on a thread of its own; one that fails is told, and the last
    // backup is kept.
    void aBackgroundCopyIsTakenOrItsFailureTold()
    {
        EngineCellar cellar(true, true);
        const QString backup = cellar.dir().file(QStringLiteral("enocell_backup.mdb"));
        QStringList told;
        {
            BackgroundBackup copy(cellar.dir().dataDir(), [&](const UserText& why) { told << why.english(); });
            copy.start();
            QTRY_VERIFY(!copy.running());
        }
        QCOMPARE(told, QStringList());
        QVERIFY(cardsIn(backup) > 0);
        cellar.dir().exec(QStringLiteral("UPDATE enocell_backup SET taken = now() - interval '25 hours'"));
        QFile::remove(serverFileOf(cellar));
        QFile named(serverFileOf(cellar));
        QVERIFY(named.open(QIODevice::WriteOnly));
        named.write("host=/nonexistent/folder dbname=nothing\n");
        named.close();
        {
            BackgroundBackup copy(cellar.dir().dataDir(), [&](const UserText& why) { told << why.english(); });
            copy.start();
            QTRY_COMPARE(told.size(), 1);
        }
        QVERIFY2(told.first().startsWith(QLatin1String("The backup of the cellar could not be taken")),
                 qPrintable(told.first()));
        QVERIFY(cardsIn(backup) > 0);
    }
};
ENOCELL_TEST(ServerBackupTest)

#include "ServerBackupTest.moc"
