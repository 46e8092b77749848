#pragma once
#include <QString>
#include <vector>

namespace db {

// Texts that repeat from row to row (producer, region, group...) are kept
// once per column, which saves both the decoding and the memory.
class TextPools {
public:
    QString text(size_t column, const char* utf8, int size);
    // Forgets the texts pooled; the rows keep those they were given.
    void clear() { m_pools.clear(); }

private:
    // An open-addressed table of the texts themselves, found by the hash of
    // their UTF-8: no key is kept beside a text, nor a node allocated for it.
    struct Entry {
        size_t hash = 0;
        QString text; // null while the entry is free
    };
    struct Pool {
        std::vector<Entry> entries; // a power of two, at most half of them taken
        size_t distinct = 0;
        size_t given = 0; // texts asked for while pooling
        bool full = false;
    };
    static void grow(Pool& pool);
    std::vector<Pool> m_pools;
};

}
