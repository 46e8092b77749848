#include "EngineCellar.h"
#include "TestMain.h"
#include "WorkerProcess.h"
#include "worker/CrashPlan.h"
#include "worker/TerminalPlan.h"

#include "core/Errors.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Query.h"
#include "db/Table.h"
#include "movements/StockMovement.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kTerminals = 8;
// Long enough for thousands of steps on the same few cards.
constexpr int kStressSeconds = 20;
// The killed terminal holds inside this movement of its own, early on.
constexpr int kHeldMovement = 10;

struct Movement {
    QString code;
    double quantity = 0;
};

struct Edit {
    double score = 0;
    double glass = 0;
    QString note;
};

// What the terminals reported as stored, all together.
struct Stored {
    QMap<qint64, Movement> movements;  // by journal ID
    QMap<qint64, qint64> reversals;    // reversal's ID → the movement's
    QHash<QString, QList<Edit>> edits; // by card code
    QHash<QString, QString> newCards;  // code → description
};

// One terminal's figures, for the test's output.
struct Figures {
    int movements = 0, reversals = 0, edits = 0, newCards = 0, retries = 0, busy = 0, reversalsRefused = 0,
        unloadsRefused = 0;
    qint64 lastMovement = 0; // the journal ID of its last movement
    bool finished = false;
};

bool sameNumber(double a, double b) { return std::abs(a - b) < 1e-9; }

// Reads one terminal's report into `stored`; the lines come whole.
Figures readReport(const QString& path, Stored& stored)
{
    Figures f;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return f;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        if (raw.isEmpty())
            continue;
        const QStringList field = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        switch (raw.at(0)) {
        case terminal_plan::line::Movement:
            stored.movements.insert(field.at(1).toLongLong(), {field.at(2), field.at(3).toDouble()});
            ++f.movements;
            f.lastMovement = std::max(f.lastMovement, field.at(1).toLongLong());
            break;
        case terminal_plan::line::Reversal:
            stored.reversals.insert(field.at(2).toLongLong(), field.at(1).toLongLong());
            ++f.reversals;
            break;
        case terminal_plan::line::Edit:
            stored.edits[field.at(1)].append({field.at(2).toDouble(), field.at(3).toDouble(), field.at(4)});
            ++f.edits;
            break;
        case terminal_plan::line::NewCard:
            stored.newCards.insert(field.at(1), field.at(2));
            ++f.newCards;
            break;
        case terminal_plan::line::Figures:
            f.retries = field.at(2).toInt();
            f.busy = field.at(3).toInt();
            f.reversalsRefused = field.at(4).toInt();
            f.unloadsRefused = field.at(5).toInt();
            f.finished = true;
            break;
        }
    }
    return f;
}

// The shared cards as they are before the terminals start.
void addSharedCards(db::Database& database)
{
    db::Table cards(database, QStringLiteral("Schede"));
    cards.open();
    for (const QString& code : terminal_plan::kSharedCards) {
        cards.append();
        cards.field("Codice").setAsString(code);
        cards.field("Descrizione").setAsString(QStringLiteral("Shared wine ") + code);
        cards.field("Quantita").setAsFloat(terminal_plan::kStartStock);
        cards.field("Punti1").setAsFloat(0);
        cards.post();
    }
}

// The cellar against what the terminals stored: every journal row is a
// reported movement or reversal and the other way round, every card's
// stock is its start plus its journal, no edit was lost and the last one
// stands, every new card is there once with what it was given.
void verifyCellar(db::Database& database, const Stored& stored)
{
    db::Query journal(database);
    journal.setSql(QStringLiteral(R"(SELECT "ID", "Codice", "Quantita", "Storno", "Stornato" FROM "Giornale")"));
    journal.open();
    QHash<QString, double> moved;
    QMap<qint64, qint64> reversedBy;
    for (int r = 0; r < journal.rowCount(); ++r) {
        const qint64 id = journal.value(r, 0).toLongLong();
        const QString code = journal.text(r, 1);
        const double quantity = journal.value(r, 2).toDouble();
        moved[code] += quantity;
        if (journal.value(r, 3).isNull()) {
            QVERIFY2(stored.movements.contains(id), qPrintable(QStringLiteral("journal row %1 unreported").arg(id)));
            QCOMPARE(code, stored.movements.value(id).code);
            QVERIFY(sameNumber(quantity, stored.movements.value(id).quantity));
            if (!journal.value(r, 4).isNull())
                reversedBy.insert(id, journal.value(r, 4).toLongLong());
        } else {
            QVERIFY2(stored.reversals.contains(id), qPrintable(QStringLiteral("reversal row %1 unreported").arg(id)));
            const qint64 reversed = journal.value(r, 3).toLongLong();
            QCOMPARE(reversed, stored.reversals.value(id));
            QCOMPARE(code, stored.movements.value(reversed).code);
            QVERIFY(sameNumber(quantity, -stored.movements.value(reversed).quantity));
        }
    }
    // Each reported row was found above once: the counts close the circle.
    QCOMPARE(journal.rowCount(), int(stored.movements.size() + stored.reversals.size()));
    QMap<qint64, qint64> reversalOf;
    for (auto it = stored.reversals.begin(); it != stored.reversals.end(); ++it)
        reversalOf.insert(it.value(), it.key());
    QCOMPARE(reversedBy, reversalOf);

    db::Query cards(database);
    cards.setSql(QStringLiteral(
        R"(SELECT "Codice", "Quantita", "Punti1", "Prezzo_Bic", "Note", "Descrizione" FROM "Schede" ORDER BY "ID")"));
    cards.open();
    QCOMPARE(cards.rowCount(), int(terminal_plan::kSharedCards.size() + stored.newCards.size()));
    QSet<QString> seen;
    for (int r = 0; r < cards.rowCount(); ++r) {
        const QString code = cards.text(r, 0);
        QVERIFY2(!seen.contains(code), qPrintable(code + QStringLiteral(" twice")));
        seen.insert(code);
        const bool shared = terminal_plan::kSharedCards.contains(code);
        QVERIFY2(shared || stored.newCards.contains(code), qPrintable(code + QStringLiteral(" unreported")));
        if (!shared)
            QCOMPARE(cards.text(r, 5), stored.newCards.value(code));
        const double start = shared ? terminal_plan::kStartStock : 0;
        QVERIFY2(sameNumber(cards.value(r, 1).toDouble(), start + moved.value(code)),
                 qPrintable(QStringLiteral("%1: stock %2, start %3 + journal %4")
                                .arg(code)
                                .arg(cards.value(r, 1).toDouble())
                                .arg(start)
                                .arg(moved.value(code))));
        // Every unload came out of bottles that were there, however stale
        // the view it was typed on.
        QVERIFY2(cards.value(r, 1).toDouble() >= 0, qPrintable(code + QStringLiteral(" below zero")));
        // Each stored edit added one to the score read afresh: a lost one
        // shows as a score told twice.
        QList<Edit> edits = stored.edits.value(code);
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.score < b.score; });
        for (int i = 0; i < edits.size(); ++i)
            QVERIFY2(
                sameNumber(edits.at(i).score, i + 1),
                qPrintable(QStringLiteral("%1: edit %2 stored score %3").arg(code).arg(i + 1).arg(edits.at(i).score)));
        QVERIFY(sameNumber(cards.value(r, 2).toDouble(), edits.size()));
        if (!edits.isEmpty()) {
            QVERIFY(sameNumber(cards.value(r, 3).toDouble(), edits.last().glass));
            QCOMPARE(cards.text(r, 4), edits.last().note);
        }
    }
}

QString figuresLine(int terminal, const Figures& f)
{
    return QStringLiteral("terminal %1: %2 movements (%3 unloads refused), %4 reversals (%5 refused), %6 edits, "
                          "%7 new cards, %8 edits retried, %9 busy")
               .arg(terminal)
               .arg(f.movements)
               .arg(f.unloadsRefused)
               .arg(f.reversals)
               .arg(f.reversalsRefused)
               .arg(f.edits)
               .arg(f.newCards)
               .arg(f.retries)
               .arg(f.busy)
           + (f.finished ? QString() : QStringLiteral(", killed"));
}

}

// Several terminals on one server cellar at once, each a process of its own
// running the program's movement, reversal, edit and new-card code on the
// same few cards.
class ServerStressTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EngineCellar> cellar;
    std::vector<std::unique_ptr<WorkerProcess>> terminals;

    QString reportOf(int terminal) const { return cellar->dir().file(QStringLiteral("terminal%1.txt").arg(terminal)); }

    // Each terminal works for `seconds`, or with 0 until its input closes.
    void startTerminals(int seconds, const QStringList& holdFirst = {})
    {
        terminals.clear();
        for (int t = 0; t < kTerminals; ++t) {
            QStringList arguments{QStringLiteral("terminal"), cellar->dir().dataDir(), QString::number(1000 + t),
                                  QString::number(seconds), reportOf(t)};
            if (t == 0)
                arguments += holdFirst;
            terminals.push_back(std::make_unique<WorkerProcess>(
                arguments, cellar->dir().file(QStringLiteral("terminal%1.err").arg(t))));
            QVERIFY(terminals.back()->started());
        }
        for (auto& t : terminals)
            QVERIFY2(t->waitFor(terminal_plan::kReady), qPrintable(t->errorText()));
    }

    // Waits for the terminals still running and reads what every one stored.
    Stored finishTerminals(std::vector<Figures>& figures)
    {
        Stored stored;
        for (int t = 0; t < kTerminals; ++t) {
            if (terminals[size_t(t)]->started()) {
                const int exit = terminals[size_t(t)]->wait();
                if (exit != 0)
                    qWarning("terminal %d ended with %d: %s", t, exit, qPrintable(terminals[size_t(t)]->errorText()));
                [&] { QCOMPARE(exit, 0); }();
            }
            figures.push_back(readReport(reportOf(t), stored));
            qInfo("%s", qPrintable(figuresLine(t, figures.back())));
        }
        return stored;
    }

private slots:
    void init()
    {
        cellar = std::make_unique<EngineCellar>(true);
        auto database = cellar->open();
        addSharedCards(*database);
    }

    void cleanup()
    {
        terminals.clear();
        cellar.reset();
    }

    // Eight terminals for twenty seconds: every movement and edit they
    // stored is there, whole, and no writer was turned away busy.
    void eightTerminalsOnTheSameCards()
    {
        startTerminals(kStressSeconds);
        std::vector<Figures> figures;
        const Stored stored = finishTerminals(figures);
        QVERIFY(!QTest::currentTestFailed());
        for (const Figures& f : figures) {
            QVERIFY(f.finished);
            QVERIFY(f.movements > 0 && f.edits > 0);
            QCOMPARE(f.busy, 0);
        }
        auto database = cellar->open();
        verifyCellar(*database, stored);
    }

    void killedInsideAMovement_data()
    {
        QTest::addColumn<QString>("holdPoint");
        QTest::newRow("after the journal row") << QStringLiteral("journal");
        QTest::newRow("after the card too") << QStringLiteral("card");
    }

    // A terminal killed while its movement's transaction is open leaves
    // nothing of it behind; the server drops its locks, so a movement of the
    // same card goes through at once and the other terminals go on.
    void killedInsideAMovement()
    {
        QFETCH(QString, holdPoint);
        startTerminals(0, {holdPoint, QString::number(kHeldMovement)});
        WorkerProcess& victim = *terminals.front();
        QVERIFY2(victim.waitFor(terminal_plan::kHolding), qPrintable(victim.errorText()));
        const QByteArray said = victim.output();
        const QString heldCode = QString::fromUtf8(
            said.mid(said.indexOf(terminal_plan::kHolding) + 2).split('\n').first());
        QVERIFY(victim.kill());

        // The held card moves at once: waiting out the held lock would end
        // in the busy message instead.
        auto database = cellar->open();
        db::Table cards(*database, QStringLiteral("Schede"));
        db::Table journal(*database, QStringLiteral("Giornale"));
        cards.open();
        journal.open();
        QVERIFY(cards.locate(QStringLiteral("Codice"), heldCode));
        StockMovement load;
        load.quantity = 7;
        load.day = db::toDays(crash_plan::kWorkerDay);
        try {
            load.record(cards, journal);
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.message()));
        }
        const qint64 afterKill = journal.field("ID").asInteger();

        // The others go on: each stores movements after the kill, then stops
        // when told.
        const auto allWentOn = [&] {
            for (int t = 1; t < kTerminals; ++t) {
                Stored ignored;
                if (readReport(reportOf(t), ignored).lastMovement <= afterKill)
                    return false;
            }
            return true;
        };
        // A terminal that failed says why in its error file, and the wait ends.
        const auto firstError = [&] {
            for (int t = 1; t < kTerminals; ++t)
                if (const QString error = terminals[size_t(t)]->errorText(); !error.isEmpty())
                    return QStringLiteral("terminal %1: %2").arg(t).arg(error);
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(allWentOn() || !firstError().isEmpty(), 60000);
        QVERIFY2(firstError().isEmpty(), qPrintable(firstError()));
        for (auto& t : terminals)
            t->closeInput();

        std::vector<Figures> figures;
        Stored stored = finishTerminals(figures);
        QVERIFY(!QTest::currentTestFailed());
        stored.movements.insert(afterKill, {heldCode, 7});
        QVERIFY(!figures.front().finished);
        // Its movements before the held one are stored (an unload it tried
        // may have been refused for want of stock).
        QVERIFY(figures.front().movements < kHeldMovement);
        for (int t = 1; t < kTerminals; ++t) {
            QVERIFY(figures[size_t(t)].finished);
            QCOMPARE(figures[size_t(t)].busy, 0);
        }
        verifyCellar(*database, stored);
    }
};

ENOCELL_TEST(ServerStressTest)
#include "ServerStressTest.moc"
