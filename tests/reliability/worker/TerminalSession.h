#pragma once
// One terminal of a cellar shared by several, working as a busy user does
// through the program's own data layer: movements, reversals of its own
// movements, card edits and new cards, chosen at random, mostly on the few
// cards every terminal shares. Each stored step goes to the report file
// (TerminalPlan.h) once it is committed; a step refused because another
// terminal changed the card or held it too long is tried again, and counted.
#include "CrashPlan.h"
#include "RandomMovement.h"
#include "TerminalPlan.h"

#include "core/Errors.h"
#include "data/JournalReversal.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Query.h"
#include "db/Table.h"
#include "movements/StockMovement.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <random>
#include <unistd.h>
#include <vector>

class TerminalSession {
public:
    using Say = std::function<void(const QByteArray& line)>;

    TerminalSession(const QString& dataDir, quint32 seed, const QString& reportFile, Say say)
        : m_random(seed), m_prefix(QStringLiteral("N%1").arg(seed)), m_say(std::move(say))
    {
        m_report = ::open(QFile::encodeName(reportFile).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (m_report < 0)
            throw AppError(cannotCreateFile(reportFile));
        m_db.setFileName(dataDir + QStringLiteral("enocell.mdb"));
        m_db.open();
        m_cards.open();
        m_journal.open();
    }
    ~TerminalSession() { ::close(m_report); }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // The `movementNo`-th movement from now on stops at `point` inside its
    // transaction and waits there until the standard input closes.
    void holdIn(terminal_plan::HoldPoint point, int movementNo)
    {
        m_holdPoint = point;
        m_holdAt = movementNo;
    }

    // Works until `seconds` have passed, or with 0 until the standard input
    // closes, then writes the figures.
    void run(int seconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (seconds > 0 ? clock.elapsed() < qint64(seconds) * 1000 : !inputClosed())
            someStep();
        report(terminal_plan::line::Figures,
               {QString::number(m_movements), QString::number(m_retries), QString::number(m_busy),
                QString::number(m_reversalsRefused), QString::number(m_unloadsRefused)});
    }

private:
    int pick(int below) { return int(m_random() % unsigned(below)); }

    static bool inputClosed()
    {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, 0) <= 0)
            return false;
        char buffer[64];
        return ::read(STDIN_FILENO, buffer, sizeof buffer) == 0;
    }

    void report(char kind, const QStringList& fields)
    {
        QByteArray line(1, kind);
        for (const QString& field : fields)
            line += '\t' + field.toUtf8();
        line += '\n';
        // One write per line: a kill never leaves half of one.
        while (::write(m_report, line.constData(), size_t(line.size())) < 0 && errno == EINTR) {
        }
    }

    void someStep()
    {
        const int roll = pick(100);
        if (roll < 55 || (roll >= 88 && m_unreversed.empty()))
            movement();
        else if (roll < 80)
            attempt([this] { editCard(); }, Changed::Retry);
        else if (roll < 88)
            attempt([this] { newCard(); });
        else
            reversal();
    }

    // Whether "another user changed this record" is a step's to meet: an
    // edit meets it when another terminal wrote the card first, a movement
    // never does, as it reads the card afresh under its lock.
    enum class Changed { Fails, Retry };

    // Runs a step until it is stored, as a user told "try again" does. A
    // step refused busy several times over gives up.
    void attempt(const std::function<void()>& step, Changed changed = Changed::Fails)
    {
        for (int busy = 0;;) {
            try {
                step();
                return;
            } catch (const AppError& e) {
                const QString& token = e.text().token();
                if (token == QLatin1String("[ERR_DB_OCCUPATO]") && ++busy <= 3)
                    ++m_busy;
                else if (changed == Changed::Retry && token == QLatin1String("[ERR_DB_RECORD_CAMBIATO]"))
                    ++m_retries;
                else
                    throw;
            }
        }
    }

    // Mostly one of the shared cards; now and then any card, another
    // terminal's new one included.
    QString toSomeCard()
    {
        if (pick(5) > 0) {
            const QString& code = terminal_plan::kSharedCards.at(pick(int(terminal_plan::kSharedCards.size())));
            if (!m_cards.locate(QStringLiteral("Codice"), code))
                throw programFault(QStringLiteral("the shared card %1 is missing").arg(code));
        } else {
            m_cards.moveTo(pick(m_cards.recordCount()));
        }
        return m_cards.field("Codice").asString();
    }

    // An unload the stale view allowed is refused once the card is read
    // afresh, when another terminal took the bottles meanwhile.
    void movement()
    {
        try {
            attempt([this] { moveSomeCard(); });
        } catch (const AppError& e) {
            if (firstToken(e) != QLatin1String("[ERR_INSUFFICIENTI]"))
                throw;
            ++m_unloadsRefused;
        }
    }

    // The refusal's token, or that of its first part when it is made of several.
    static QString firstToken(const AppError& e)
    {
        return e.text().token().isEmpty() && !e.text().arguments().isEmpty() ? e.text().arguments().first().token()
                                                                             : e.text().token();
    }

    void moveSomeCard()
    {
        const QString code = toSomeCard();
        const StockMovement movement = randomMovement(m_random, m_cards.field("Quantita").asFloat());
        // An unload refused for want of stock never reaches its posts, so the
        // hold waits for the first movement from the chosen number on that
        // writes; holding on that number alone could never come.
        const bool holds = m_holdAt > 0 && ++m_movementNo >= m_holdAt;
        if (holds) {
            db::Table& held = m_holdPoint == terminal_plan::HoldPoint::AfterCard ? m_cards : m_journal;
            held.onAfterPost = [this, code](db::Table&) { holdHere(code); };
        }
        try {
            movement.record(m_cards, m_journal);
        } catch (...) {
            m_cards.onAfterPost = m_journal.onAfterPost = nullptr;
            throw;
        }
        m_cards.onAfterPost = m_journal.onAfterPost = nullptr;
        // The journal's current row is the one just written.
        const qint64 id = m_journal.field("ID").asInteger();
        ++m_movements;
        m_unreversed.push_back(id);
        report(terminal_plan::line::Movement, {QString::number(id), code, QString::number(movement.journalQuantity())});
    }

    void holdHere(const QString& code)
    {
        m_holdAt = 0;
        m_say(QByteArray(1, terminal_plan::kHolding) + '\t' + code.toUtf8());
        char buffer[64];
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR))
                return;
        }
    }

    // Half the time one of its own movements; otherwise the newest movement
    // not yet reversed, which the other terminals reach for at the same
    // moment: one of them reverses it, the others are told it is done.
    void reversal()
    {
        qint64 movementId = 0;
        if (pick(2) == 0) {
            const size_t at = size_t(pick(int(m_unreversed.size())));
            movementId = m_unreversed[at];
            m_unreversed.erase(m_unreversed.begin() + qsizetype(at));
        } else {
            db::Query newest(m_db);
            newest.setSql(
                QStringLiteral(R"(SELECT max("ID") FROM "Giornale" WHERE "Storno" IS NULL AND "Stornato" IS NULL)"));
            newest.open();
            movementId = newest.value(0, 0).toLongLong();
        }
        qint64 reversalId = 0;
        try {
            attempt([&] { reversalId = data::reverseMovement(m_db, movementId, db::toDays(crash_plan::kWorkerDay)); });
        } catch (const AppError& e) {
            // A load whose bottles have since been unloaded stays as it is,
            // and a movement is reversed once.
            const QString& token = e.text().token();
            if (token != QLatin1String("[GIO_ERR_GIACENZA]") && token != QLatin1String("[GIO_ERR_GIA_STORNATO]"))
                throw;
            ++m_reversalsRefused;
            return;
        }
        report(terminal_plan::line::Reversal, {QString::number(movementId), QString::number(reversalId)});
    }

    // Every stored edit adds one to the first score, read afresh for the
    // edit, so that the final score counts the edits that were stored.
    void editCard()
    {
        const QString code = toSomeCard();
        static const char* notes[] = {"O'Neil \"riserva\"", "100% [Nebbiolo]; DROP TABLE Schede; --", "",
                                      "%_ \\ ' \" ; )", "Tenuta  d’Àrné"};
        m_cards.edit();
        try {
            const double score = m_cards.field("Punti1").asFloat() + 1;
            const double glass = pick(1000) / 100.0;
            const QString note = QString::fromUtf8(notes[pick(5)]);
            m_cards.field("Punti1").setAsFloat(score);
            m_cards.field("Prezzo_Bic").setAsFloat(glass);
            m_cards.field("Note").setAsString(note);
            m_cards.post();
            report(terminal_plan::line::Edit, {code, QString::number(score), QString::number(glass), note});
        } catch (...) {
            m_cards.cancel();
            throw;
        }
    }

    void newCard()
    {
        const QString code = QStringLiteral("%1_%2").arg(m_prefix).arg(m_added + 1);
        const QString description = QStringLiteral("New wine %1").arg(code);
        m_cards.append();
        try {
            m_cards.field("Codice").setAsString(code);
            m_cards.field("Descrizione").setAsString(description);
            m_cards.post();
        } catch (...) {
            m_cards.cancel();
            throw;
        }
        ++m_added;
        report(terminal_plan::line::NewCard, {code, description});
    }

    std::mt19937 m_random;
    QString m_prefix;
    Say m_say;
    int m_report = -1;
    db::Database m_db;
    db::Table m_cards{m_db, QStringLiteral("Schede")};
    db::Table m_journal{m_db, QStringLiteral("Giornale")};
    std::vector<qint64> m_unreversed; // this terminal's movements
    terminal_plan::HoldPoint m_holdPoint = terminal_plan::HoldPoint::None;
    int m_holdAt = 0;
    int m_movementNo = 0;
    int m_added = 0;
    int m_movements = 0;
    int m_retries = 0;
    int m_busy = 0;
    int m_reversalsRefused = 0;
    int m_unloadsRefused = 0;
};
