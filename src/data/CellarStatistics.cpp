#include "data/CellarStatistics.h"

#include "db/Collation.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Query.h"

#include <algorithm>
#include <array>
#include <map>

namespace data {

namespace {

// A movement counts as a load when it is one, or when it reverses an unload.
const char* const kCountsAsLoad = "((g.\"Causale\" = 'C') = (g.\"Storno\" IS NULL))";
// A correction of the stock is neither a purchase nor a sale.
const char* const kAdjustment = "coalesce(g.\"Rettifica\", 0) <> 0";

QString monthOf(QDate day) { return day.toString(QStringLiteral("yyyy-MM")); }

// The sum of one exact spelling of a column's text.
struct SpellingSum {
    QString label;
    double sum;
    qint64 firstCard;
};

// One point per group of spellings the cellar's text order holds equal, in
// that order, named as the group's first card spells it; a group that sums
// to nothing is left out.
ChartFigures inTextOrder(std::vector<SpellingSum> spellings)
{
    std::sort(spellings.begin(), spellings.end(), [](const SpellingSum& a, const SpellingSum& b) {
        const int order = db::compareText(a.label, b.label);
        return order != 0 ? order < 0 : a.firstCard < b.firstCard;
    });
    ChartFigures figures;
    figures.series.resize(1);
    for (size_t i = 0; i < spellings.size();) {
        const SpellingSum& first = spellings[i];
        double sum = 0;
        for (; i < spellings.size() && db::compareText(spellings[i].label, first.label) == 0; ++i)
            sum += spellings[i].sum;
        if (sum != 0) {
            figures.labels << first.label;
            figures.series[0].push_back(sum);
        }
    }
    return figures;
}

}

ChartFigures CellarStatistics::stockPerColumn(const char* column, const QString& measure,
                                              const CardSelection& selection) const
{
    QVariantList values;
    const QString condition = selection.sqlCondition(values);
    db::Query rows(m_database);
    // Grouped by the exact spelling, which both engines compare alike; the
    // spellings the text order holds equal (differing in case alone) are
    // merged here.
    rows.setSql(QStringLiteral("SELECT coalesce(\"%1\", ''), sum(%2), min(\"ID\") FROM \"Schede\" WHERE %3 "
                               "GROUP BY 1")
                    .arg(QLatin1String(column), measure, condition),
                values);
    rows.open();
    std::vector<SpellingSum> spellings;
    for (int row = 0; row < rows.rowCount(); ++row)
        spellings.push_back({rows.text(row, 0), rows.value(row, 1).toDouble(), rows.value(row, 2).toLongLong()});
    return inTextOrder(std::move(spellings));
}

ChartFigures CellarStatistics::stockValueByGroup(const CardSelection& selection) const
{
    return stockPerColumn("Gruppo", QStringLiteral("coalesce(\"Quantita\", 0) * coalesce(\"Prezzo_Acq\", 0)"),
                          selection);
}

ChartFigures CellarStatistics::bottlesByRegion(const CardSelection& selection) const
{
    return stockPerColumn("Regione", QStringLiteral("coalesce(\"Quantita\", 0)"), selection);
}

ChartFigures CellarStatistics::bottlesByType(const CardSelection& selection) const
{
    return stockPerColumn("Tipologia", QStringLiteral("coalesce(\"Quantita\", 0)"), selection);
}

QString CellarStatistics::journalSource(const CardSelection& selection, QVariantList& values) const
{
    if (selection.isEmpty())
        return QStringLiteral("\"Giornale\" AS g");
    // The selected cards' keys, made distinct first so that two equal cards
    // do not count a movement twice.
    return QStringLiteral("\"Giornale\" AS g JOIN (SELECT DISTINCT coalesce(\"Codice\", '') AS c, "
                          "coalesce(\"Descrizione\", '') AS d, coalesce(\"Anno\", '') AS a FROM \"Schede\" WHERE %1) "
                          "AS s ON s.c = coalesce(g.\"Codice\", '') AND s.d = coalesce(g.\"Descrizione\", '') "
                          "AND s.a = coalesce(g.\"Anno\", '')")
        .arg(selection.sqlCondition(values));
}

ChartFigures CellarStatistics::movementsPerMonth(const CardSelection& selection, QDate today, int months) const
{
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(1 - months);
    const QDate afterLast = QDate(today.year(), today.month(), 1).addMonths(1);
    QVariantList values;
    const QString source = journalSource(selection, values);
    values << m_database.engine().afterDay(first.addDays(-1)) << m_database.engine().afterDay(afterLast.addDays(-1));
    db::Query rows(m_database);
    // Grouped by the stored day, which the index on "Data" gives in order;
    // the days are summed into months here.
    rows.setSql(QStringLiteral("SELECT g.\"Data\", sum(CASE WHEN %2 THEN 0 WHEN %1 THEN g.\"Quantita\" ELSE 0 END), "
                               "-sum(CASE WHEN %2 OR %1 THEN 0 ELSE g.\"Quantita\" END), "
                               "sum(CASE WHEN %2 THEN g.\"Quantita\" ELSE 0 END) "
                               "FROM %3 WHERE g.\"Data\" >= ? AND g.\"Data\" < ? GROUP BY g.\"Data\"")
                    .arg(QLatin1String(kCountsAsLoad), QLatin1String(kAdjustment), source),
                values);
    rows.open();
    constexpr int kSeries = 3;
    std::map<QString, std::array<double, kSeries>> byMonth;
    for (int row = 0; row < rows.rowCount(); ++row) {
        auto& month = byMonth[rows.text(row, 0).left(7)];
        for (int s = 0; s < kSeries; ++s)
            month[size_t(s)] += rows.value(row, s + 1).toDouble();
    }

    ChartFigures figures;
    figures.series.resize(kSeries);
    for (QDate month = first; month < afterLast; month = month.addMonths(1)) {
        const auto found = byMonth.find(monthOf(month));
        figures.labels << monthOf(month);
        for (int s = 0; s < kSeries; ++s)
            figures.series[size_t(s)].push_back(found == byMonth.end() ? 0.0 : found->second[size_t(s)]);
    }
    return figures;
}

ChartFigures CellarStatistics::valueOverTime(const CardSelection& selection, QDate today, int months) const
{
    QVariantList stockValues;
    db::Query stock(m_database);
    stock.setSql(QStringLiteral("SELECT coalesce(sum(coalesce(\"Quantita\", 0) * coalesce(\"Prezzo_Acq\", 0)), 0) "
                                "FROM \"Schede\" WHERE %1")
                     .arg(selection.sqlCondition(stockValues)),
                 stockValues);
    stock.open();
    const double valueNow = stock.value(0, 0).toDouble();

    const QDate thisMonth(today.year(), today.month(), 1);
    const QDate first = thisMonth.addMonths(1 - months);
    QVariantList values;
    const QString source = journalSource(selection, values);
    values << m_database.engine().afterDay(first.addDays(-1));
    db::Query rows(m_database);
    // Only the movements from the first month on (later ones too): the value
    // before them is the stock less all of them. Grouped by the stored day,
    // which the index on "Data" gives in order; summed into months here.
    rows.setSql(QStringLiteral("SELECT g.\"Data\", sum(coalesce(g.\"Quantita\", 0) * coalesce(g.\"Prezzo_acq\", 0)) "
                               "FROM %1 WHERE g.\"Data\" >= ? GROUP BY g.\"Data\"")
                    .arg(source),
                values);
    rows.open();
    std::map<QString, double> change;
    for (int row = 0; row < rows.rowCount(); ++row)
        change[rows.text(row, 0).left(7)] += rows.value(row, 1).toDouble();

    double value = valueNow;
    for (const auto& entry : change)
        value -= entry.second; // the value before the first month
    ChartFigures figures;
    figures.series.resize(1);
    for (QDate month = first; month <= thisMonth; month = month.addMonths(1)) {
        const auto found = change.find(monthOf(month));
        if (found != change.end())
            value += found->second;
        figures.labels << monthOf(month);
        figures.series[0].push_back(value);
    }
    return figures;
}

ChartFigures CellarStatistics::winesDuePerYear(const CardSelection& selection) const
{
    QVariantList values;
    const QString condition = selection.sqlCondition(values);
    db::Query rows(m_database);
    rows.setSql(QStringLiteral("SELECT \"Scadenza\", count(*) FROM \"Schede\" "
                               "WHERE %1 AND coalesce(\"Quantita\", 0) > 0 AND \"Scadenza\" IS NOT NULL "
                               "GROUP BY \"Scadenza\"")
                    .arg(condition),
                values);
    rows.open();
    std::map<int, double> byYear;
    for (int row = 0; row < rows.rowCount(); ++row) {
        bool isYear = false;
        const int year = rows.text(row, 0).left(4).toInt(&isYear);
        if (isYear && year > 0)
            byYear[year] += rows.value(row, 1).toDouble();
    }
    ChartFigures figures;
    figures.series.resize(1);
    for (const auto& entry : byYear) {
        figures.labels << QString::number(entry.first);
        figures.series[0].push_back(entry.second);
    }
    return figures;
}

}
