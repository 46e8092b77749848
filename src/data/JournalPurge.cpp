#include "data/JournalPurge.h"

#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Engine.h"
#include "db/Query.h"
#include "db/Table.h"

#include <QDate>

namespace {

// The rows to purge: those without a date and those before the bound.
const char* const kRowsToPurge = R"("Giornale" WHERE "Data" IS NULL OR "Data" < ?)";

// Every row of the chosen day or before, whatever its time.
QVariant purgeBound(db::Database& database, double day)
{
    return database.engine().afterDay(db::fromDays(db::dayOnly(day)).date());
}

}

int countJournalToPurge(db::Database& database, double day)
{
    if (day == 0.0)
        return 0;
    db::Query count(database);
    count.setSql(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(kRowsToPurge), {purgeBound(database, day)});
    count.open();
    return int(count.value(0, 0).toLongLong());
}

int purgeJournal(db::Database& database, double day)
{
    if (day == 0.0)
        return 0;
    const db::LargeWrite cache(database);
    db::Transaction transaction(database);
    const int deleted = database.execute(QStringLiteral("DELETE FROM ") + QLatin1String(kRowsToPurge),
                                         {purgeBound(database, day)});
    transaction.commit();
    database.noteWrite(QStringLiteral("Giornale"));
    return deleted;
}

int purgeJournal(db::Table& journal, double day)
{
    const int deleted = purgeJournal(journal.database(), day);
    // Back at the first row, which also reads the rows left.
    if (journal.isOpen())
        journal.first();
    return deleted;
}
