#include "EngineCellar.h"
#include "TempDataDir.h"
#include "TestMain.h"
#include "WorkerProcess.h"
#include "worker/CrashPlan.h"

#include "core/Errors.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Query.h"
#include "db/Table.h"
#include "movements/StockMovement.h"

#include <QTest>
#include <atomic>
#include <memory>
#include <sqlite3.h>
#include <thread>

namespace {

// One user of the data directory: a connection and the card and journal
// tables over it, as the program holds them.
struct User {
    explicit User(const TempDataDir& dir)
    {
        database.setFileName(dir.databasePath());
        database.open();
        cards.setSortedBy({QStringLiteral("Codice")});
        cards.open();
        journal.open();
    }
    void toCard(const QString& code) { QVERIFY(cards.locate(QStringLiteral("Codice"), code)); }

    db::Database database;
    db::Table cards{database, QStringLiteral("Schede")};
    db::Table journal{database, QStringLiteral("Giornale")};
};

QString errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

// Lets the holder of a write transaction go once `user` is seen waiting for
// its lock: on the file, SQLite asks the connection's busy handler whether to
// try again, and this one first ends the holder; on the server, another
// connection sees the user's session blocked by the holder's.
class OthersLockRelease {
public:
    OthersLockRelease(User& user, WorkerProcess& holder, const TempDataDir& dir) : m_holder(holder)
    {
        if (!user.database.onServer()) {
            sqlite3_busy_handler(user.database.handle(), &OthersLockRelease::busy, this);
            return;
        }
        m_watcher = std::jthread([this, &dir](std::stop_token stop) {
            const std::unique_ptr<db::Database> watcher = dir.open();
            while (!stop.stop_requested()) {
                db::Query blocked(*watcher);
                blocked.setSql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                              "current_database() AND cardinality(pg_blocking_pids(pid)) > 0"));
                blocked.open();
                if (blocked.value(0, 0).toInt() > 0) {
                    letGo();
                    return;
                }
                std::this_thread::yield();
            }
        });
    }
    bool waitWasSeen()
    {
        if (m_watcher.joinable())
            m_watcher.join();
        return m_seen;
    }
    int holdersExit() const { return m_exit; }

private:
    static int busy(void* self, int tries)
    {
        static_cast<OthersLockRelease*>(self)->letGo();
        return tries < 1000; // the lock is free now: try again
    }
    void letGo()
    {
        if (m_seen)
            return;
        m_seen = true;
        m_holder.closeInput();
        m_exit = m_holder.wait();
    }

    WorkerProcess& m_holder;
    std::atomic<bool> m_seen = false;
    int m_exit = -1;
    std::jthread m_watcher;
};

StockMovement movement(StockMovement::Kind kind, double quantity)
{
    StockMovement m;
    m.kind = kind;
    m.quantity = quantity;
    m.purchasePrice = 4;
    m.salePrice = 6;
    m.day = db::toDays(crash_plan::kWorkerDay);
    return m;
}

}

// Two users with the same data directory open: each sees what the other
// stored, neither overwrites the other's change unseen, and a writer waits
// for the other's lock before it gives up with a message.
class TwoUsersTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

public:
    explicit TwoUsersTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void init()
    {
        dir = std::make_unique<TempDataDir>(false, m_onServer);
        addCard(*dir, {{"Codice", "A"}, {"Descrizione", "Barolo"}, {"Quantita", 10.0}, {"Prezzo_Ven", 30.0}});
        addCard(*dir, {{"Codice", "B"}, {"Descrizione", "Arneis"}, {"Quantita", 4.0}});
    }
    void cleanup() { dir.reset(); }

    void eachReadsWhatTheOtherWrote()
    {
        User first(*dir), second(*dir);
        const quint64 firstSaw = othersNotices(first.database), secondSaw = othersNotices(second.database);
        first.cards.append();
        first.cards.field("Codice").setAsString(QStringLiteral("C"));
        first.cards.field("Descrizione").setAsString(QStringLiteral("Dolcetto"));
        first.cards.post();
        second.toCard(QStringLiteral("B"));
        movement(StockMovement::Kind::Load, 6).record(second.cards, second.journal);
        awaitOthersNotice(first.database, firstSaw);
        awaitOthersNotice(second.database, secondSaw);

        first.cards.first();
        second.cards.first();
        first.journal.first();
        QCOMPARE(first.cards.recordCount(), 3);
        QCOMPARE(second.cards.recordCount(), 3);
        first.toCard(QStringLiteral("B"));
        QCOMPARE(first.cards.field("Quantita").asFloat(), 10.0);
        QCOMPARE(first.journal.recordCount(), 1);
        second.toCard(QStringLiteral("C"));
        QCOMPARE(second.cards.field("Descrizione").asString(), QStringLiteral("Dolcetto"));
    }

    // The card shown to one user is stale once the other has changed it; a
    // post over the stale card fails with a message saying so and leaves the
    // other's change, while a movement reads the card afresh and adds to it.
    void staleCardIsNeverWrittenOver()
    {
        User first(*dir), second(*dir);
        first.toCard(QStringLiteral("A"));
        second.toCard(QStringLiteral("A"));
        second.cards.edit();
        second.cards.field("Note").setAsString(QStringLiteral("second's note"));

        first.cards.edit();
        first.cards.field("Prezzo_Bic").setAsFloat(3.5);
        first.cards.post();
        movement(StockMovement::Kind::Unload, 3).record(first.cards, first.journal);

        const QString refused = errorOf([&] { second.cards.post(); });
        QVERIFY2(refused.contains(QLatin1String("Another user changed this record")), qPrintable(refused));
        QVERIFY2(refused.contains(QLatin1String("not saved")), qPrintable(refused));
        QCOMPARE(second.cards.state(), db::TableState::Edit); // the typing is still there to copy
        QCOMPARE(dir->scalar("SELECT \"Prezzo_Bic\" FROM \"Schede\" WHERE \"Codice\" = 'A'").toDouble(), 3.5);
        QCOMPARE(dir->scalar("SELECT \"Quantita\" FROM \"Schede\" WHERE \"Codice\" = 'A'").toDouble(), 7.0);
        QVERIFY(dir->scalar("SELECT \"Note\" FROM \"Schede\" WHERE \"Codice\" = 'A'").isNull());

        // The second user's view still holds the stock of 10; the movement
        // adds to the 7 that are stored.
        second.cards.cancel();
        movement(StockMovement::Kind::Load, 2).record(second.cards, second.journal);
        QCOMPARE(dir->scalar("SELECT \"Quantita\" FROM \"Schede\" WHERE \"Codice\" = 'A'").toDouble(), 9.0);
        QCOMPARE(dir->scalar("SELECT \"Prezzo_Bic\" FROM \"Schede\" WHERE \"Codice\" = 'A'").toDouble(), 3.5);
        QCOMPARE(dir->scalar("SELECT count(*) FROM \"Giornale\"").toInt(), 2);
    }

    // Both users see the four bottles of B; the first sells three, then the
    // second, on a view still showing four, tries to sell two: refused, as
    // only one is left, and nothing of it is stored. The journal row of a
    // movement names the card as stored, not as the stale view shows it.
    void movementGoesByTheCardAsStored()
    {
        User first(*dir), second(*dir);
        first.toCard(QStringLiteral("B"));
        second.toCard(QStringLiteral("B"));
        QCOMPARE(second.cards.field("Quantita").asFloat(), 4.0);
        first.cards.edit();
        first.cards.field("Descrizione").setAsString(QStringLiteral("Arneis Riserva"));
        first.cards.post();
        movement(StockMovement::Kind::Unload, 3).record(first.cards, first.journal);

        const QString refused = errorOf(
            [&] { movement(StockMovement::Kind::Unload, 2).record(second.cards, second.journal); });
        QCOMPARE(refused,
                 QStringLiteral(
                     "There are not enough bottles in stock for this unload. Bottles in stock: 1; to unload: 2."));
        QCOMPARE(second.cards.state(), db::TableState::Browse);
        QCOMPARE(dir->scalar("SELECT \"Quantita\" FROM \"Schede\" WHERE \"Codice\" = 'B'").toDouble(), 1.0);
        QCOMPARE(dir->scalar("SELECT count(*) FROM \"Giornale\"").toInt(), 1);

        movement(StockMovement::Kind::Unload, 1).record(second.cards, second.journal);
        QCOMPARE(dir->scalar("SELECT \"Quantita\" FROM \"Schede\" WHERE \"Codice\" = 'B'").toDouble(), 0.0);
        QCOMPARE(dir->scalar("SELECT count(*) FROM \"Giornale\" WHERE \"Descrizione\" = 'Arneis Riserva'").toInt(), 2);
    }

    void cardDeletedByTheOtherIsNotWrittenBack()
    {
        User first(*dir), second(*dir);
        second.toCard(QStringLiteral("B"));
        second.cards.edit();
        second.cards.field("Note").setAsString(QStringLiteral("late"));
        first.toCard(QStringLiteral("B"));
        first.cards.remove();
        const QString refused = errorOf([&] { second.cards.post(); });
        QVERIFY2(refused.contains(QLatin1String("Another user deleted this record")), qPrintable(refused));
        QCOMPARE(dir->scalar("SELECT count(*) FROM \"Schede\" WHERE \"Codice\" = 'B'").toInt(), 0);
    }

    // A compaction started while another user has the database open (the
    // lock file is tested before the compaction, and the other may open the
    // file in between) must not put a copy in place of the file the other
    // goes on writing to: the other's later changes would go nowhere.
    void compactionLeavesADatabaseInUseAlone()
    {
        if (m_onServer)
            QSKIP("the server compacts its own files");
        User other(*dir);
        QVERIFY(!db::Database::compact(dir->databasePath()));
        other.toCard(QStringLiteral("B"));
        other.cards.edit();
        other.cards.field("Note").setAsString(QStringLiteral("written after the compaction"));
        other.cards.post();
        QCOMPARE(dir->scalar("SELECT \"Note\" FROM \"Schede\" WHERE \"Codice\" = 'B'").toString(),
                 QStringLiteral("written after the compaction"));
    }

    // Another process holds a write transaction for longer than the wait:
    // the post fails with a message, keeps the edit, and succeeds once the
    // other has finished; both changes are stored.
    void writerGivesUpOnALockHeldTooLong()
    {
        WorkerProcess holder({QStringLiteral("hold"), dir->dataDir(), QStringLiteral("B")},
                             dir->file(QStringLiteral("worker.err")));
        QVERIFY2(holder.waitFor(crash_plan::step::Ready), qPrintable(holder.errorText()));
        User user(*dir);
        // Reading goes on while the other writes, without its unfinished change.
        user.cards.first();
        QCOMPARE(user.cards.recordCount(), 2);
        user.toCard(QStringLiteral("B"));
        QVERIFY(user.cards.field("Note").isNull());

        user.toCard(lockedByTheOther());
        user.cards.edit();
        user.cards.field("Prezzo_Bic").setAsFloat(2.5);
        const QString refused = errorOf([&] { user.cards.post(); });
        QVERIFY2(refused.contains(QLatin1String("Another user is writing to the database")), qPrintable(refused));
        QVERIFY2(refused.contains(QLatin1String("Try again")), qPrintable(refused));
        QCOMPARE(user.cards.state(), db::TableState::Edit);
        QVERIFY(user.cards.isModified());

        const quint64 seen = othersNotices(user.database);
        holder.closeInput();
        QCOMPARE(holder.wait(), 0);
        if (m_onServer) {
            // The other's change reached this very card meanwhile: the post
            // says so, and the card read again takes the change.
            const QString stale = errorOf([&] { user.cards.post(); });
            QVERIFY2(stale.contains(QLatin1String("Another user changed this record")), qPrintable(stale));
            user.cards.cancel();
            awaitOthersNotice(user.database, seen);
            user.cards.first();
            user.toCard(lockedByTheOther());
            user.cards.edit();
            user.cards.field("Prezzo_Bic").setAsFloat(2.5);
        }
        user.cards.post();
        QCOMPARE(
            dir->scalar(R"(SELECT "Prezzo_Bic" FROM "Schede" WHERE "Codice" = ?)", {lockedByTheOther()}).toDouble(),
            2.5);
        QCOMPARE(dir->scalar("SELECT \"Note\" FROM \"Schede\" WHERE \"Codice\" = 'B'").toString(),
                 QStringLiteral("held"));
    }

    // A movement started while the other process writes waits for it and is
    // then stored whole. The other lets go only once the movement is seen
    // waiting for its lock, so the wait is shown on any machine, busy or not.
    void writerWaitsForTheOthersLock()
    {
        WorkerProcess holder({QStringLiteral("hold"), dir->dataDir(), QStringLiteral("B")},
                             dir->file(QStringLiteral("worker.err")));
        QVERIFY2(holder.waitFor(crash_plan::step::Ready), qPrintable(holder.errorText()));
        User user(*dir);
        const QString card = lockedByTheOther();
        const double before = dir->scalar(R"(SELECT "Quantita" FROM "Schede" WHERE "Codice" = ?)", {card}).toDouble();
        user.toCard(card);
        OthersLockRelease release(user, holder, *dir);
        movement(StockMovement::Kind::Load, 5).record(user.cards, user.journal);
        QVERIFY2(release.waitWasSeen(), "the movement did not wait for the other's lock");
        QCOMPARE(release.holdersExit(), 0);
        QCOMPARE(dir->scalar(R"(SELECT "Quantita" FROM "Schede" WHERE "Codice" = ?)", {card}).toDouble(), before + 5);
        QCOMPARE(
            dir->scalar(R"(SELECT count(*) FROM "Giornale" WHERE "Codice" = ? AND "Quantita" = 5)", {card}).toInt(), 1);
        QCOMPARE(dir->scalar("SELECT \"Note\" FROM \"Schede\" WHERE \"Codice\" = 'B'").toString(),
                 QStringLiteral("held"));
    }

private:
    // A card the other process's write transaction keeps from this user: on
    // the file any card, as the file is locked whole; on the server the row
    // the other changed, as it locks that row alone.
    QString lockedByTheOther() const { return m_onServer ? QStringLiteral("B") : QStringLiteral("A"); }

    std::unique_ptr<TempDataDir> dir;
};

ENOCELL_TEST_ON_BOTH_ENGINES(TwoUsersTest)
#include "TwoUsersTest.moc"
