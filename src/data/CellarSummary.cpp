/*
 * Fills the summary from two queries: one row of totals over "Schede", then the newest rows of
 * "Giornale". Values are read by column position, so a SELECT list and the reads below it must
 * change together.
 */
#include "data/CellarSummary.h"

#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Engine.h"
#include "db/Query.h"

namespace data {

CellarSummary CellarSummary::read(db::Database& database, const QDate& today)
{
    CellarSummary summary;
    db::Query figures(database);
    // The outer coalesce turns the NULL that sum gives for an empty table into 0. The due date
    // limit is exclusive and lies just after the last day: on 1 March, cards due on 30 May still
    // count.
    figures.setSql(
        QStringLiteral(
            "SELECT count(*), coalesce(sum(coalesce(\"Quantita\", 0)), 0), "
            "coalesce(sum(coalesce(\"Quantita\", 0) * coalesce(\"Prezzo_Acq\", 0)), 0), "
            "coalesce(sum(CASE WHEN coalesce(\"Quantita\", 0) < coalesce(\"Scorta\", 0) THEN 1 ELSE 0 END), 0), "
            "coalesce(sum(CASE WHEN coalesce(\"Quantita\", 0) > 0 AND \"Scadenza\" IS NOT NULL "
            "AND \"Scadenza\" < ? THEN 1 ELSE 0 END), 0) FROM \"Schede\""),
        {database.engine().afterDay(today.addDays(kDueWithinDays))});
    figures.open();
    if (figures.rowCount() == 1) {
        summary.cards = figures.value(0, 0).toLongLong();
        summary.bottles = figures.value(0, 1).toDouble();
        summary.stockValue = figures.value(0, 2).toDouble();
        summary.underReorderLevel = figures.value(0, 3).toLongLong();
        summary.dueSoon = figures.value(0, 4).toLongLong();
    }
    figures.close();

    // The latest rows by their counter, which follows the order they were written in.
    db::Query journal(database);
    journal.setSql(QStringLiteral("SELECT \"Data\", \"Causale\", \"Quantita\", \"Descrizione\", \"Anno\", "
                                  "coalesce(\"Rettifica\", 0) "
                                  "FROM \"Giornale\" ORDER BY \"ID\" DESC LIMIT %1")
                       .arg(kMovementsShown));
    journal.open();
    for (int row = 0; row < journal.rowCount(); ++row) {
        // Only the date part is parsed; an empty or unreadable date is stored as 0.
        const QDate day = QDate::fromString(journal.text(row, 0).left(10), Qt::ISODate);
        // The values follow the order of Movement's fields. Any "Causale" other than "S" counts as
        // a load.
        summary.lastMovements.append({day.isValid() ? db::toDays(day) : 0.0, journal.text(row, 1) != QLatin1String("S"),
                                      journal.value(row, 5).toInt() != 0, journal.value(row, 2).toDouble(),
                                      journal.text(row, 3), journal.text(row, 4)});
    }
    return summary;
}

}
