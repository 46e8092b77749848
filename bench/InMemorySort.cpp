/*
 * Loads the IDs and the sort columns once, in ID order, and from then on sorts integers instead of
 * texts. The first sort by a column turns its texts into ranks, which later sorts reuse. The
 * per-card vectors share one index, the card's place in ID order, so comparing places is the same
 * as comparing IDs.
 */
#include "InMemorySort.h"

#include "db/Collation.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <sqlite3.h>
#include <string>

InMemorySort::InMemorySort(sqlite3* handle, const QStringList& columns)
    : m_columns(columns), m_texts(size_t(columns.size())), m_ranks(size_t(columns.size()))
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    const QByteArray sql =
        QStringLiteral("SELECT ID, %1 FROM Schede ORDER BY ID").arg(quoted.join(QLatin1Char(','))).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        m_ids.push_back(sqlite3_column_int64(st, 0));
        // Result column 0 is the ID, hence c + 1. A null is held as a null QString, which the
        // ranking tells apart from a text.
        for (int c = 0; c < int(columns.size()); ++c)
            m_texts[size_t(c)].push_back(
                sqlite3_column_type(st, c + 1) == SQLITE_NULL
                    ? QString()
                    : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c + 1)),
                                        sqlite3_column_bytes(st, c + 1)));
    }
    sqlite3_finalize(st);
}

const std::vector<std::uint32_t>& InMemorySort::ranks(const QString& column)
{
    // A column not given to the constructor yields -1, which as a size_t lies out of range and
    // makes at() throw.
    const size_t c = size_t(m_columns.indexOf(column));
    std::vector<std::uint32_t>& ranks = m_ranks.at(c);
    if (!ranks.empty() || m_ids.empty())
        return ranks;
    // A null first, then the distinct texts in the text order: each text's
    // key made once, equal keys one rank.
    const std::vector<QString>& texts = m_texts[c];
    // Maps each distinct text to the index of its key; of[i] holds that index for card i, or stays
    // -1 for a null.
    QHash<QString, int> exact;
    std::vector<int> of(texts.size(), -1);
    std::vector<std::string> keys;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].isNull())
            continue;
        auto found = exact.constFind(texts[i]);
        if (found == exact.cend()) {
            found = exact.insert(texts[i], int(keys.size()));
            keys.push_back(db::sortKey(texts[i]));
        }
        of[i] = *found;
    }
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    std::vector<std::uint32_t> rankOf(keys.size());
    std::uint32_t rank = 0;
    // Sorted keys a, a, b get the ranks 1, 1, 2. Counting starts at 1 because 0 is left for nulls.
    for (size_t k = 0; k < order.size(); ++k) {
        if (k == 0 || keys[size_t(order[k])] != keys[size_t(order[k - 1])])
            ++rank;
        rankOf[size_t(order[k])] = rank;
    }
    ranks.assign(texts.size(), 0);
    for (size_t i = 0; i < texts.size(); ++i)
        if (of[i] >= 0)
            ranks[i] = rankOf[size_t(of[i])];
    return ranks;
}

std::vector<qint64> InMemorySort::sorted(const QStringList& columns)
{
    std::vector<const std::vector<std::uint32_t>*> by;
    for (const QString& c : columns)
        by.push_back(&ranks(c));
    const std::uint32_t count = std::uint32_t(m_ids.size());
    auto bitsFor = [](std::uint64_t n) {
        // Finds the fewest bits that hold n: for 1000 it stops at 10, as 1024 is the first power
        // of two above it.
        int bits = 1;
        while ((std::uint64_t(1) << bits) <= n)
            ++bits;
        return bits;
    };
    // The ranks and the card's place in ID order packed into one number,
    // when they fit: one comparison of integers per pair of cards.
    const int indexBits = bitsFor(count), rankBits = bitsFor(count + 1);
    std::vector<qint64> ids;
    ids.reserve(count);
    // With 1000 cards the place and each rank take 10 bits: five columns need 60 bits and fit, six
    // need 70 and go to the comparison below.
    if (indexBits + rankBits * int(by.size()) <= 64) {
        std::vector<std::uint64_t> keys(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint64_t key = 0;
            // The first column ends up in the highest bits and so weighs most; the place, in the
            // lowest bits, only decides between equal ranks.
            for (const auto* ranks : by)
                key = (key << rankBits) | (*ranks)[i];
            keys[i] = (key << indexBits) | i;
        }
        std::sort(keys.begin(), keys.end());
        // The low bits give back the card's place, which leads to its ID.
        const std::uint64_t mask = (std::uint64_t(1) << indexBits) - 1;
        for (std::uint64_t key : keys)
            ids.push_back(m_ids[key & mask]);
        return ids;
    }
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i)
        order[i] = i;
    // Gives the same order as the packed keys, column by column, with the place deciding last.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (const auto* ranks : by)
            if ((*ranks)[a] != (*ranks)[b])
                return (*ranks)[a] < (*ranks)[b];
        return a < b;
    });
    for (std::uint32_t i : order)
        ids.push_back(m_ids[i]);
    return ids;
}
