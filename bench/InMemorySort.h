#pragma once
#include <QStringList>
#include <cstdint>
#include <vector>

struct sqlite3;

// The re-sort's fair baseline: the best plain code re-sorting the cards it
// holds in memory. Each sort column's distinct texts are ranked once in the
// text order, the first time it is sorted by (as the program keeps its
// ranks); a re-sort orders the cards by those ranks, the ID deciding between
// equals.
class InMemorySort {
public:
    // Holds the IDs and the texts of `columns` of every card.
    InMemorySort(sqlite3* handle, const QStringList& columns);
    // The IDs in the order of `columns` (a subset of those given above),
    // ranking first any of them not ranked yet.
    std::vector<qint64> sorted(const QStringList& columns);

private:
    const std::vector<std::uint32_t>& ranks(const QString& column);

    QStringList m_columns;
    std::vector<qint64> m_ids;
    std::vector<std::vector<QString>> m_texts;       // per column, per card; null for a null
    std::vector<std::vector<std::uint32_t>> m_ranks; // per column, per card; empty until ranked
};
