// A second process for the reliability tests, running the program's own code
// on a data directory:
//
//   enocell_test_worker crash DIR SEED
//     works on DIR as the program does, endlessly: the program's start-up
//     housekeeping, then a session of movements, card edits, new cards and
//     journal purges (CellarSession.h), then the end, and again, until it is
//     killed. Each step is told on the standard output, one line each
//     (CrashPlan.h).
//   enocell_test_worker hold DIR CODE
//     opens DIR, changes the note of the card CODE inside a write transaction,
//     writes "R" and holds the transaction until its standard input closes,
//     then commits: another user writing meanwhile has to wait for it.
//   enocell_test_worker terminal DIR SEED SECONDS REPORT [journal|card N]
//     one terminal of a shared cellar (TerminalSession.h) for SECONDS (0:
//     until its standard input closes), writing what it stored to REPORT; with "journal" or "card" its N-th
//     movement holds inside its transaction, after the journal row or after
//     the card too, until its standard input closes (TerminalPlan.h).
//
// A failure is written on the standard error and ends the process with 3.
#include "CellarSession.h"
#include "CrashPlan.h"
#include "TerminalSession.h"

#include "core/Errors.h"
#include "db/Database.h"
#include "shell/StartupHousekeeping.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

// One line in one write, so a kill never leaves half of one behind another.
void say(const QByteArray& line)
{
    const QByteArray whole = line + '\n';
    while (::write(STDOUT_FILENO, whole.constData(), size_t(whole.size())) < 0 && errno == EINTR) {
    }
}

void say(char letter) { say(QByteArray(1, letter)); }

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

[[noreturn]] void crashLoop(const QString& dataDir, quint32 seed)
{
    std::mt19937 random(seed);
    int added = 0;
    say(crash_plan::step::Ready);
    for (;;) {
        startHousekeeping(dataDir);
        {
            CellarSession session(dataDir, random,
                                  QStringLiteral("%1%2").arg(QLatin1Char(crash_plan::kNewCardPrefix)).arg(seed), added,
                                  [](const QByteArray& line) { say(line); });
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

void runTerminal(const QStringList& args)
{
    TerminalSession session(args.at(0), args.at(1).toUInt(), args.at(3), [](const QByteArray& line) { say(line); });
    if (args.size() == 6)
        session.holdIn(args.at(4) == QLatin1String("card") ? terminal_plan::HoldPoint::AfterCard
                                                           : terminal_plan::HoldPoint::AfterJournalRow,
                       args.at(5).toInt());
    say(terminal_plan::kReady);
    session.run(args.at(2).toInt());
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
        if ((args.size() == 6 || args.size() == 8) && args.at(1) == QLatin1String("terminal")) {
            runTerminal(args.mid(2));
            return 0;
        }
        std::fprintf(stderr,
                     "usage: %s crash DIR SEED | hold DIR CODE | terminal DIR SEED SECONDS REPORT [journal|card N]\n",
                     argv[0]);
        return 2;
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 3;
}
