#pragma once
#include <QDate>
#include <QList>
#include <QString>

namespace db {
class Database;
}

namespace data {

// The cellar at a glance, as the main window shows it: a few figures over
// every card and the last movements of the journal, read by the database in
// a handful of statements whatever the size of the cellar.
struct CellarSummary {
    struct Movement {
        double day = 0;          // days since 30 December 1899, 0 for none
        bool load = true;        // "Causale" C; an unload is S
        bool adjustment = false; // a correction of the stock, neither a purchase nor a sale
        double bottles = 0;      // as stored: unloads are negative
        QString name, vintage;
    };

    qint64 cards = 0;
    double bottles = 0;
    double stockValue = 0;         // bottles × purchase price, as the cards' Valore
    qint64 underReorderLevel = 0;  // in stock below the reorder level, as the under-stock list
    qint64 dueSoon = 0;            // with bottles, due by `today` + 90 days, overdue ones included
    QList<Movement> lastMovements; // the latest first

    static constexpr int kDueWithinDays = 90;
    static constexpr int kMovementsShown = 5;

    static CellarSummary read(db::Database& database, const QDate& today);
};

}
