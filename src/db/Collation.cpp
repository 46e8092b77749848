#include "db/Collation.h"

#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <sqlite3.h>

namespace db {
namespace {

// Each character has a primary key (its base letter, case folded, accents
// dropped; 0 for a combining mark, which the primary order skips) and a
// secondary key (the character case folded, accents kept). Texts compare by
// their primary keys, then by their secondary keys. The keys of a block of
// 256 characters are worked out the first time a text holds one of them, so a
// comparison costs two table reads a character, whatever the script.
struct Keys {
    char32_t primary;
    char32_t secondary;
};

bool isMark(QChar c)
{
    const auto cat = c.category();
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing || cat == QChar::Mark_SpacingCombining;
}

Keys keysOf(char16_t c)
{
    const QChar ch(c);
    if (ch.isSurrogate())
        return {c, c};
    if (isMark(ch))
        return {0, c};
    const QString folded = QString(ch).toCaseFolded();
    const QString decomposed = folded.normalized(QString::NormalizationForm_KD);
    QChar first = decomposed.isEmpty() ? ch : decomposed.at(0);
    if (first.category() == QChar::Mark_NonSpacing)
        first = ch;
    return {first.unicode(), folded.size() == 1 ? folded.at(0).unicode() : c};
}

// Read for every character of every comparison, from any thread SQLite
// compares in: a block once made is read with one atomic load, and only its
// making takes the lock (std::call_once would cost a call and thread-local
// set-up at every character).
class KeyTable {
    using Block = std::array<Keys, 256>;

public:
    ~KeyTable()
    {
        for (auto& block : m_blocks)
            delete block.load(std::memory_order_relaxed);
    }

    Keys operator[](char32_t c)
    {
        if (c >= 0x10000)
            return {c, c}; // beyond the basic plane: the character itself
        const size_t block = c >> 8;
        const Block* keys = m_blocks[block].load(std::memory_order_acquire);
        if (!keys)
            keys = make(block);
        return (*keys)[c & 0xff];
    }

private:
    const Block* make(size_t block)
    {
        const std::lock_guard<std::mutex> lock(m_making);
        if (const Block* made = m_blocks[block].load(std::memory_order_relaxed))
            return made;
        auto keys = std::make_unique<Block>();
        for (char16_t i = 0; i < 256; ++i)
            (*keys)[i] = keysOf(char16_t((block << 8) | i));
        m_blocks[block].store(keys.get(), std::memory_order_release);
        return keys.release();
    }

    std::mutex m_making;
    std::array<std::atomic<const Block*>, 256> m_blocks{};
};

KeyTable& keys()
{
    static KeyTable table;
    return table;
}

// Characters of a UTF-16 text, surrogate pairs joined.
class Utf16Reader {
public:
    explicit Utf16Reader(QStringView s) : m_at(s.utf16()), m_end(s.utf16() + s.size()) {}
    bool atEnd() const { return m_at == m_end; }
    char32_t next()
    {
        const char16_t c = *m_at++;
        if (QChar::isHighSurrogate(c) && m_at != m_end && QChar::isLowSurrogate(*m_at))
            return QChar::surrogateToUcs4(c, *m_at++);
        return c;
    }

private:
    const char16_t* m_at;
    const char16_t* m_end;
};

// Characters of a UTF-8 text as SQLite hands it over; a malformed byte reads
// as U+FFFD.
class Utf8Reader {
public:
    Utf8Reader(const unsigned char* s, int n) : m_at(s), m_end(s + n) {}
    bool atEnd() const { return m_at == m_end; }
    char32_t next()
    {
        const unsigned char lead = *m_at++;
        if (lead < 0x80)
            return lead;
        const int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
        if (extra < 0 || m_end - m_at < extra)
            return 0xfffd;
        char32_t c = lead & (0x3f >> extra);
        for (int i = 0; i < extra; ++i) {
            if ((m_at[0] & 0xc0) != 0x80)
                return 0xfffd;
            c = (c << 6) | (*m_at++ & 0x3f);
        }
        return c;
    }

private:
    const unsigned char* m_at;
    const unsigned char* m_end;
};

template <class Reader>
int comparePrimary(Reader a, Reader b)
{
    KeyTable& t = keys();
    for (;;) {
        char32_t ka = 0, kb = 0;
        while (ka == 0 && !a.atEnd())
            ka = t[a.next()].primary;
        while (kb == 0 && !b.atEnd())
            kb = t[b.next()].primary;
        if (ka == 0 || kb == 0)
            return (ka != 0) - (kb != 0);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
}

template <class Reader>
int compareSecondary(Reader a, Reader b)
{
    KeyTable& t = keys();
    while (!a.atEnd() && !b.atEnd()) {
        const char32_t ka = t[a.next()].secondary, kb = t[b.next()].secondary;
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    return int(!a.atEnd()) - int(!b.atEnd());
}

template <class Reader>
int compareKeys(Reader a, Reader b)
{
    if (const int primary = comparePrimary(a, b))
        return primary;
    return compareSecondary(a, b);
}

int compareAscii(const unsigned char* a, int na, const unsigned char* b, int nb)
{
    const int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        unsigned char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z')
            ca += 32;
        if (cb >= 'A' && cb <= 'Z')
            cb += 32;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return (na > nb) - (na < nb);
}

bool isAscii(const unsigned char* s, int n)
{
    for (int i = 0; i < n; ++i)
        if (s[i] & 0x80)
            return false;
    return true;
}

int collate(void*, int na, const void* a, int nb, const void* b)
{
    auto pa = static_cast<const unsigned char*>(a);
    auto pb = static_cast<const unsigned char*>(b);
    // Most cellar texts are plain ASCII: compare those without the tables.
    if (isAscii(pa, na) && isAscii(pb, nb))
        return compareAscii(pa, na, pb, nb);
    return compareKeys(Utf8Reader(pa, na), Utf8Reader(pb, nb));
}

// Any value below 0x110000, surrogates too: the byte order of what is
// written is the order of the values.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

}

std::string sortKey(QStringView text)
{
    std::string key;
    key.reserve(size_t(text.size()) * 2 + 1);
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        // Both keys of a plain ASCII character are its lower case; NUL has
        // no primary key.
        auto lower = [](QChar c) { return char(c >= u'A' && c <= u'Z' ? c.unicode() + 32 : c.unicode()); };
        for (const QChar c : text)
            if (c.unicode() != 0)
                key += lower(c);
        key += '\0';
        for (const QChar c : text)
            key += lower(c);
        return key;
    }
    KeyTable& t = keys();
    for (Utf16Reader r(text); !r.atEnd();)
        if (const char32_t primary = t[r.next()].primary)
            appendUtf8(key, primary);
    key += '\0';
    for (Utf16Reader r(text); !r.atEnd();)
        appendUtf8(key, t[r.next()].secondary);
    return key;
}

int compareText(QStringView a, QStringView b) { return compareKeys(Utf16Reader(a), Utf16Reader(b)); }

void registerCollation(sqlite3* handle)
{
    sqlite3_create_collation_v2(handle, kCollation, SQLITE_UTF8, nullptr, &collate, nullptr);
}

}
