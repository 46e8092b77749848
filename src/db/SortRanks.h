#pragma once
#include <QVariant>
#include <optional>
#include <vector>

namespace db {

// One column of the rows held, as ranks in its sort order: 0 for null, then
// 1, 2, ... for the values in order, values that the order holds equal
// ("Barolo" and "barolo") sharing a rank.
struct SortRanks {
    std::vector<quint32> ranks;
    quint32 highest = 0;
    // The distinct values in order, rank r at r - 1: a text of each rank
    // (sharing the rows' texts), or the numbers' bits in their order. Kept
    // so that one value more can be ranked without ranking all again.
    std::vector<QString> textOfRank;
    std::vector<quint64> numberKeys;
};

// Texts in compareText's order, numbers by value.
SortRanks textRanks(const std::vector<const QVariant*>& values);
SortRanks numberRanks(const std::vector<const QVariant*>& values);
// The rank of one value among those ranked: 0 for null, nullopt for a
// value equal to none of them (the ranks of the others would change).
std::optional<quint32> rankOf(const SortRanks& ranks, const QVariant& value, bool text);

struct RankedKey {
    const SortRanks* column;
    bool descending;
};

// Where each row of the order by the keys in turn, then by id, was in the
// order the ranks and ids are given in.
std::vector<quint32> sortedPositions(const std::vector<RankedKey>& keys, const std::vector<qint64>& ids);

}
