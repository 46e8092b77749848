#include "data/JournalPurge.h"

#include "db/Database.h"
#include "db/DateValue.h"

#include <QDate>

int purgeJournal(db::Database& database, double day)
{
    // Dates are stored as ISO text ("yyyy-MM-dd", with " HH:mm:ss" when they
    // carry a time), which sorts as the dates do: every row of the chosen day
    // or before, whatever its time, sorts before the day after.
    const QDate dayAfter = db::fromDays(db::dayOnly(day)).date().addDays(1);
    db::Transaction transaction(database);
    const int deleted = database.execute(
        QStringLiteral(R"(DELETE FROM "Giornale" WHERE "Data" IS NULL OR "Data" < ?)"),
        {dayAfter.toString(Qt::ISODate)});
    transaction.commit();
    database.noteWrite(QStringLiteral("Giornale"));
    return deleted;
}
