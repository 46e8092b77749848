#include "db/TextPool.h"

#include <QAnyStringView>
#include <functional>
#include <string_view>

namespace db {

void TextPools::grow(Pool& pool)
{
    std::vector<Entry> entries(std::max<size_t>(64, 2 * pool.entries.size()));
    const size_t mask = entries.size() - 1;
    for (Entry& entry : pool.entries) {
        if (entry.text.isNull())
            continue;
        size_t at = entry.hash & mask;
        while (!entries[at].text.isNull())
            at = (at + 1) & mask;
        entries[at] = std::move(entry);
    }
    pool.entries = std::move(entries);
}

QString TextPools::text(size_t column, const char* utf8, int size)
{
    // A column of unique texts (a code) isn't worth pooling: once it has
    // this many distinct texts, it is pooled on only while at least one text
    // in sixteen it gives is one seen before. Descriptions and tasting notes
    // repeat on about half the cards, producers on most; rows read in the
    // order of their ids meet the repeats anywhere, not one after the other.
    constexpr size_t kTrialDistinct = 16384;
    if (m_pools.size() <= column)
        m_pools.resize(column + 1);
    Pool& pool = m_pools[column];
    if (pool.full || size == 0)
        return QString::fromUtf8(utf8, size);
    ++pool.given;
    if (2 * (pool.distinct + 1) > pool.entries.size())
        grow(pool);
    const QUtf8StringView given(utf8, size);
    const size_t hash = std::hash<std::string_view>{}(std::string_view(utf8, size_t(size)));
    const size_t mask = pool.entries.size() - 1;
    size_t at = hash & mask;
    for (; !pool.entries[at].text.isNull(); at = (at + 1) & mask)
        if (pool.entries[at].hash == hash && QAnyStringView::equal(given, pool.entries[at].text))
            return pool.entries[at].text;
    QString text = QString::fromUtf8(utf8, size);
    if (pool.distinct >= kTrialDistinct && 16 * (pool.given - pool.distinct) < pool.given) {
        pool.full = true;
        pool.entries = {};
    } else {
        pool.entries[at] = {hash, text};
        ++pool.distinct;
    }
    return text;
}

}
