#include "db/TextPool.h"

namespace db {

QString TextPools::text(size_t column, const char* utf8, int size)
{
    constexpr size_t kMaxDistinct = 4096; // a column of mostly unique texts isn't worth pooling
    if (m_pools.size() <= column)
        m_pools.resize(column + 1);
    Pool& pool = m_pools[column];
    const std::string_view key(utf8, size_t(size));
    if (!pool.full) {
        auto it = pool.texts.find(key);
        if (it != pool.texts.end())
            return it->second;
    }
    QString text = QString::fromUtf8(utf8, size);
    if (!pool.full) {
        if (pool.texts.size() >= kMaxDistinct) {
            pool.full = true;
            pool.texts.clear();
        } else {
            pool.texts.emplace(std::string(key), text);
        }
    }
    return text;
}

}
