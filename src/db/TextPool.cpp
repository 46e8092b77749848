#include "db/TextPool.h"

#include <QAnyStringView>
#include <functional>
#include <string_view>

namespace db {
namespace {

constexpr quint32 kEmpty = 0;
constexpr quint32 kNull = 1;

}

TextPools::Pool& TextPools::pool(size_t column)
{
    if (m_pools.size() <= column)
        m_pools.resize(column + 1);
    Pool& pool = m_pools[column];
    if (pool.texts.empty()) {
        pool.texts.push_back(QString::fromUtf8("", 0));
        pool.texts.emplace_back();
    }
    return pool;
}

void TextPools::grow(Pool& pool)
{
    std::vector<Entry> entries(std::max<size_t>(64, 2 * pool.entries.size()));
    const size_t mask = entries.size() - 1;
    for (Entry& entry : pool.entries) {
        if (entry.index == 0)
            continue;
        size_t at = entry.hash & mask;
        while (entries[at].index != 0)
            at = (at + 1) & mask;
        entries[at] = entry;
    }
    pool.entries = std::move(entries);
}

quint32 TextPools::add(size_t column, const QString& text)
{
    Pool& p = pool(column);
    if (text.isEmpty())
        return text.isNull() ? kNull : kEmpty;
    p.texts.push_back(text);
    return quint32(p.texts.size() - 1);
}

quint32 TextPools::add(size_t column, const char* utf8, int size)
{
    // A column of unique texts (a code) isn't worth pooling: once it has
    // this many distinct texts, it is pooled on only while at least one text
    // in sixteen it gives is one seen before. Descriptions and tasting notes
    // repeat on about half the cards, producers on most; rows read in the
    // order of their ids meet the repeats anywhere, not one after the other.
    constexpr size_t kTrialDistinct = 16384;
    Pool& p = pool(column);
    if (size == 0)
        return utf8 ? kEmpty : kNull;
    if (p.full) {
        p.texts.push_back(QString::fromUtf8(utf8, size));
        return quint32(p.texts.size() - 1);
    }
    ++p.given;
    if (2 * (p.distinct + 1) > p.entries.size())
        grow(p);
    const QUtf8StringView given(utf8, size);
    const size_t hash = std::hash<std::string_view>{}(std::string_view(utf8, size_t(size)));
    const size_t mask = p.entries.size() - 1;
    size_t at = hash & mask;
    for (; p.entries[at].index != 0; at = (at + 1) & mask)
        if (p.entries[at].hash == hash && QAnyStringView::equal(given, p.texts[p.entries[at].index]))
            return p.entries[at].index;
    p.texts.push_back(QString::fromUtf8(utf8, size));
    const auto index = quint32(p.texts.size() - 1);
    if (p.distinct >= kTrialDistinct && 16 * (p.given - p.distinct) < p.given) {
        p.full = true;
        p.entries = {};
    } else {
        p.entries[at] = {hash, index};
        ++p.distinct;
    }
    return index;
}

void TextPools::clear()
{
    for (Pool& p : m_pools) {
        p.entries = {};
        p.full = true;
    }
}

}
