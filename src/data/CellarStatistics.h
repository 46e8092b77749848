#pragma once
#include "data/CardSelection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Database;
}

namespace data {

// The figures of one chart: a label per point on the category axis and one
// row of values per series, as long as the labels.
struct ChartFigures {
    QStringList labels;
    std::vector<std::vector<double>> series;
};

// What the statistics window draws, each figure computed by the database over
// the cards that `selection` selects (and the journal rows of those cards:
// a row belongs to the card with its code, name and vintage). `today` gives
// the current month.
//
// Reversals: a reversal counts as the kind of the movement it reverses, with
// its own (opposite) quantity, in the month of its own date, so a reversed
// pair nets out in the loads and unloads and in the cellar's value. The
// reversal of a correction is a correction.
class CellarStatistics {
public:
    explicit CellarStatistics(db::Database& database) : m_database(database) {}

    // The value of the stock (bottles × purchase price) per group, one series.
    ChartFigures stockValueByGroup(const CardSelection& selection) const;
    // Bottles in stock per region, and per type of wine; one series each.
    ChartFigures bottlesByRegion(const CardSelection& selection) const;
    ChartFigures bottlesByType(const CardSelection& selection) const;
    // Bottles bought (series 0) and sold (series 1, as a positive count),
    // and the corrections of the stock (series 2, net, in or out), in each
    // of the `months` months up to and including today's, labelled
    // "yyyy-MM", oldest first.
    ChartFigures movementsPerMonth(const CardSelection& selection, QDate today, int months = 24) const;
    // The cellar's value at the end of each of the `months` months up to and
    // including today's: the stock's value now, less the value (quantity ×
    // purchase price of the movement) of every movement after that month.
    // Working back from the stock keeps a purged journal, and stock that never
    // went through the journal, from falsifying the curve, and needs only the
    // movements of the months shown.
    ChartFigures valueOverTime(const CardSelection& selection, QDate today, int months = 24) const;
    // Wines in stock per year of their due date (cards with bottles and a due
    // date), years in order, one series.
    ChartFigures winesDuePerYear(const CardSelection& selection) const;

private:
    ChartFigures stockPerColumn(const char* column, const QString& measure, const CardSelection& selection) const;
    // The journal, narrowed to the selected cards' rows; "Giornale" with the
    // alias g either way.
    QString journalSource(const CardSelection& selection, QVariantList& values) const;

    db::Database& m_database;
};

}
