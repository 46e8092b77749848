// A second process for the reliability tests, running the program's own code
// on a data directory:
//
//   enocell_test_worker crash DIR SEED
//     works on DIR as the program does, endlessly: the start-up housekeeping,
//     then a session of movements, card edits, new cards and journal purges,
//     then the end, and again, until it is killed. Each step is told on the
//     standard output with one letter (CrashPlan.h).
//   enocell_test_worker hold DIR CODE
//     opens DIR, changes the note of the card CODE inside a write transaction,
//     writes "R" and holds the transaction until its standard input closes,
//     then commits: another user writing meanwhile has to wait for it.
//
// A failure is written on the standard error and ends the process with 3.
#include "CrashPlan.h"

#include "data/JournalPurge.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Table.h"
#include "movements/StockMovement.h"
#include "os/Errors.h"
#include "shell/StartupHousekeeping.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

void say(char letter)
{
    while (::write(STDOUT_FILENO, &letter, 1) < 0 && errno == EINTR) {
    }
}

// The program's own start-up housekeeping, each step told as it begins.
void startHousekeeping(const QString& dataDir)
{
    housekeeping::run(dataDir, [](StartStep step) {
        switch (step) {
        case StartStep::Checking: say(crash_plan::step::Check); break;
        case StartStep::BackingUp: say(crash_plan::step::Backup); break;
        case StartStep::Compacting: say(crash_plan::step::Compact); break;
        case StartStep::Opening: break;
        }
    });
}

class Session {
public:
    Session(const QString& dataDir, std::mt19937& random, quint32 seed, int& added)
        : m_random(random), m_seed(seed), m_added(added)
    {
        say(crash_plan::step::Open);
        m_db.setFileName(dataDir + QStringLiteral("enocell.mdb"));
        m_db.open();
        m_cards.open();
        m_journal.open();
    }

    void someStep()
    {
        const int roll = pick(100);
        // An empty cellar has no card to move or edit: it gets one first.
        if (m_cards.recordCount() == 0)
            newCard();
        else if (roll < 50)
            movement();
        else if (roll < 78)
            editCard();
        else if (roll < 86)
            newCard();
        else
            purge();
    }

private:
    int pick(int below) { return int(m_random() % unsigned(below)); }

    void toSomeCard() { m_cards.moveTo(pick(m_cards.recordCount())); }

    void movement()
    {
        say(crash_plan::step::Movement);
        toSomeCard();
        StockMovement movement;
        movement.quantity = 1 + pick(6);
        movement.kind = pick(2) == 0 && m_cards.field("Quantita").asFloat() >= movement.quantity
                            ? StockMovement::Kind::Unload
                            : StockMovement::Kind::Load;
        movement.purchasePrice = pick(5000) / 100.0;
        movement.salePrice = movement.purchasePrice * 1.5;
        movement.day = db::toDays(crash_plan::kWorkerDay);
        movement.record(m_cards, m_journal);
        say('m');
    }

    // Every edit adds one to the first score, so the test can count the edits
    // that were stored; the other fields change as a user's edits do.
    void editCard()
    {
        say(crash_plan::step::Edit);
        toSomeCard();
        m_cards.edit();
        m_cards.field("Punti1").setAsFloat(m_cards.field("Punti1").asFloat() + 1);
        m_cards.field("Prezzo_Bic").setAsFloat(pick(1000) / 100.0);
        static const char* notes[] = {"O'Neil \"riserva\"", "100% [Nebbiolo]; DROP TABLE Schede; --", "",
                                      "%_ \\ ' \" ; )", "Tenuta  d’Àrné"};
        m_cards.field("Note").setAsString(QString::fromUtf8(notes[pick(5)]));
        m_cards.field("Descrizione").setAsString(QStringLiteral("Wine %1").arg(pick(100000)));
        m_cards.post();
        say('e');
    }

    void newCard()
    {
        say(crash_plan::step::NewCard);
        m_cards.append();
        m_cards.field("Codice").setAsString(QStringLiteral("%1%2_%3").arg(QLatin1Char(crash_plan::kNewCardPrefix)).arg(m_seed).arg(++m_added));
        m_cards.field("Descrizione").setAsString(QStringLiteral("New wine %1").arg(m_added));
        m_cards.post();
        say('n');
    }

    void purge()
    {
        say(crash_plan::step::Purge);
        const QDate first(crash_plan::kFirstOldYear, 1, 1);
        const QDate day = first.addDays(pick(int(first.daysTo(QDate(crash_plan::kLastPurgeYear, 12, 31)))));
        purgeJournal(m_db, db::toDays(day));
        m_journal.first();
        say('p');
    }

    std::mt19937& m_random;
    quint32 m_seed;
    int& m_added; // cards this process added, over all its sessions
    db::Database m_db;
    db::Table m_cards{m_db, QStringLiteral("Schede")};
    db::Table m_journal{m_db, QStringLiteral("Giornale")};
};

[[noreturn]] void crashLoop(const QString& dataDir, quint32 seed)
{
    std::mt19937 random(seed);
    int added = 0;
    say(crash_plan::step::Ready);
    for (;;) {
        startHousekeeping(dataDir);
        {
            Session session(dataDir, random, seed, added);
            for (int steps = 1 + int(random() % 12); steps > 0; --steps)
                session.someStep();
            say(crash_plan::step::Close);
        }
    }
}

void holdWriteTransaction(const QString& dataDir, const QString& code)
{
    db::Database database;
    database.setFileName(dataDir + QStringLiteral("enocell.mdb"));
    database.open();
    db::Transaction transaction(database);
    database.execute(QStringLiteral(R"(UPDATE "Schede" SET "Note" = 'held' WHERE "Codice" = ?)"), {code});
    say(crash_plan::step::Ready);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    transaction.commit();
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the SQL driver is a plugin
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args.at(1) == QLatin1String("crash"))
            crashLoop(args.at(2), args.at(3).toUInt());
        if (args.size() == 4 && args.at(1) == QLatin1String("hold")) {
            holdWriteTransaction(args.at(2), args.at(3));
            return 0;
        }
        std::fprintf(stderr, "usage: %s crash DIR SEED | hold DIR CODE\n", argv[0]);
        return 2;
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 3;
}
