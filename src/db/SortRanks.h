#pragma once
#include <QVariant>
#include <vector>

namespace db {

// One column of the rows held, as ranks in its sort order: 0 for null, then
// 1, 2, ... for the values in order, values that the order holds equal
// ("Barolo" and "barolo") sharing a rank.
struct SortRanks {
    std::vector<quint32> ranks;
    quint32 highest = 0;
};

// Texts in compareText's order, numbers by value.
SortRanks textRanks(const std::vector<const QVariant*>& values);
SortRanks numberRanks(const std::vector<const QVariant*>& values);

struct RankedKey {
    const SortRanks* column;
    bool descending;
};

// Where each row of the order by the keys in turn, then by id, was in the
// order the ranks and ids are given in.
std::vector<quint32> sortedPositions(const std::vector<RankedKey>& keys, const std::vector<qint64>& ids);

}
