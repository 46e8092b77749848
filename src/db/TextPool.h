#pragma once
#include <QString>
#include <deque>
#include <vector>

namespace db {

// The texts of the rows held, per column, each found by a small index: texts
// that repeat from row to row (producer, region, group...) are kept once,
// which saves both the decoding and the memory.
class TextPools {
public:
    // The index of the text, added unless the column pools it already.
    quint32 add(size_t column, const char* utf8, int size);
    quint32 add(size_t column, const QString& text);
    const QString& at(size_t column, quint32 index) const { return m_pools[column].texts[index]; }
    QString text(size_t column, const char* utf8, int size) { return at(column, add(column, utf8, size)); }
    // Forgets the keys that find a text again; the texts stay.
    void clear();

private:
    // An open-addressed table of the texts, found by the hash of their
    // UTF-8: no key is kept beside a text, nor a node allocated for it.
    struct Entry {
        size_t hash = 0;
        quint32 index = 0; // 0 while the entry is free
    };
    struct Pool {
        std::deque<QString> texts;  // first the empty text, then the null one
        std::vector<Entry> entries; // a power of two, at most half of them taken
        size_t distinct = 0;
        size_t given = 0; // texts asked for while pooling
        bool full = false;
    };
    Pool& pool(size_t column);
    static void grow(Pool& pool);
    std::vector<Pool> m_pools;
};

}
