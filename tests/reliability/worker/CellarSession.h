#pragma once
// A session of work on a cellar as a user's would be, through the program's
// own data layer: movements, card edits, new cards and journal purges, chosen
// at random. The crash worker runs it in a process of its own, the power-cut
// test in its own process. Each step is told twice through `tell`: a line
// naming the step and what it will write when it starts, and a line with its
// lower-case letter once it is stored.
#include "CrashPlan.h"
#include "RandomMovement.h"

#include "data/JournalPurge.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Table.h"
#include "movements/StockMovement.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <random>

class CellarSession {
public:
    using Tell = std::function<void(const QByteArray& line)>;

    CellarSession(const QString& dataDir, std::mt19937& random, const QString& newCardPrefix, int& added, Tell tell)
        : m_random(random), m_prefix(newCardPrefix), m_added(added), m_tell(std::move(tell))
    {
        m_tell(QByteArray(1, crash_plan::step::Open));
        m_db.setFileName(dataDir + QStringLiteral("enocell.mdb"));
        m_db.open();
        m_cards.open();
        m_journal.open();
    }

    db::Database& database() { return m_db; }

    void someStep()
    {
        const int roll = pick(100);
        // An empty cellar has no card to move or edit: it gets one first.
        if (m_cards.recordCount() == 0 || (roll >= 78 && roll < 86))
            newCard();
        else if (roll < 50)
            movement();
        else if (roll < 78)
            editCard();
        else
            purge();
    }

private:
    int pick(int below) { return int(m_random() % unsigned(below)); }

    void told(char letter, const QStringList& fields = {})
    {
        QByteArray line(1, letter);
        for (const QString& field : fields)
            line += '\t' + field.toUtf8();
        m_tell(line);
    }

    QString toSomeCard()
    {
        m_cards.moveTo(pick(m_cards.recordCount()));
        return m_cards.field("Codice").asString();
    }

    void movement()
    {
        const QString code = toSomeCard();
        const StockMovement movement = randomMovement(m_random, m_cards.field("Quantita").asFloat());
        told(crash_plan::step::Movement, {code, QString::number(movement.journalQuantity())});
        movement.record(m_cards, m_journal);
        told('m');
    }

    // Every edit adds one to the first score, so the edits stored can be
    // counted; the other fields change as a user's edits do, and each is
    // told so that it can be checked.
    void editCard()
    {
        const QString code = toSomeCard();
        static const char* notes[] = {"O'Neil \"riserva\"", "100% [Nebbiolo]; DROP TABLE Schede; --", "",
                                      "%_ \\ ' \" ; )", "Tenuta  d’Àrné"};
        const double score = m_cards.field("Punti1").asFloat() + 1;
        const double glass = pick(1000) / 100.0;
        const QString note = QString::fromUtf8(notes[pick(5)]);
        const QString description = QStringLiteral("Wine %1").arg(pick(100000));
        told(crash_plan::step::Edit, {code, QString::number(score), QString::number(glass), note, description});
        m_cards.edit();
        m_cards.field("Punti1").setAsFloat(score);
        m_cards.field("Prezzo_Bic").setAsFloat(glass);
        m_cards.field("Note").setAsString(note);
        m_cards.field("Descrizione").setAsString(description);
        m_cards.post();
        told('e');
    }

    void newCard()
    {
        const QString code = QStringLiteral("%1_%2").arg(m_prefix).arg(++m_added);
        const QString description = QStringLiteral("New wine %1").arg(m_added);
        told(crash_plan::step::NewCard, {code, description});
        m_cards.append();
        m_cards.field("Codice").setAsString(code);
        m_cards.field("Descrizione").setAsString(description);
        m_cards.post();
        told('n');
    }

    void purge()
    {
        const QDate first(crash_plan::kFirstOldYear, 1, 1);
        const QDate day = first.addDays(pick(int(first.daysTo(QDate(crash_plan::kLastPurgeYear, 12, 31)))));
        told(crash_plan::step::Purge, {day.toString(Qt::ISODate)});
        purgeJournal(m_db, db::toDays(day));
        m_journal.first();
        told('p');
    }

    std::mt19937& m_random;
    QString m_prefix;
    int& m_added; // cards added with this prefix, over all sessions
    Tell m_tell;
    db::Database m_db;
    db::Table m_cards{m_db, QStringLiteral("Schede")};
    db::Table m_journal{m_db, QStringLiteral("Giornale")};
};
