#include "data/TextSearch.h"

#include "db/Table.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The search runs over the text of every card each time the list is read, so
// folding and searching go sixteen bytes at a time where the processor
// allows it. The texts are UTF-8: the cards' texts are mostly Latin letters,
// and a text held for every card takes half the memory it takes as UTF-16.
// Searching the bytes finds what searching the characters finds: in UTF-8 no
// character's bytes occur inside another's, nor across two.
namespace data {
namespace {

inline char foldByte(char c) { return char(c - (static_cast<unsigned char>(c - 'a') < 26 ? 'a' - 'A' : 0)); }

void foldInPlace(char* text, size_t length)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i below = _mm_set1_epi8('a' - 1);
    const __m128i above = _mm_set1_epi8('z' + 1);
    const __m128i step = _mm_set1_epi8('a' - 'A');
    for (; i + 16 <= length; i += 16) {
        auto* at = reinterpret_cast<__m128i*>(text + i);
        const __m128i c = _mm_loadu_si128(at);
        // Signed compares: the bytes of characters beyond ASCII read as
        // negative and are left alone like every other byte outside a to z.
        const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(c, below), _mm_cmplt_epi8(c, above));
        _mm_storeu_si128(at, _mm_sub_epi8(c, _mm_and_si128(lower, step)));
    }
#endif
    for (; i < length; ++i)
        text[i] = foldByte(text[i]);
}

// Whether `needle` (two bytes or more) occurs in `text`: positions whose
// first and last bytes both match are picked out, and only those are
// compared in full.
bool containsLong(const char* text, size_t length, const char* needle, size_t size)
{
    if (size > length)
        return false;
    const size_t lastStart = length - size;
    auto matchesAt = [&](size_t start) { return std::equal(needle + 1, needle + size - 1, text + start + 1); };
    size_t at = 0;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[size - 1]);
    for (; at + 16 <= lastStart + 1; at += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + size - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        while (mask) {
            const unsigned bit = unsigned(__builtin_ctz(mask));
            if (matchesAt(at + bit))
                return true;
            mask &= mask - 1;
        }
    }
#endif
    for (; at <= lastStart; ++at)
        if (text[at] == needle[0] && text[at + size - 1] == needle[size - 1] && matchesAt(at))
            return true;
    return false;
}

bool contains(QByteArrayView text, QByteArrayView needle)
{
    if (needle.size() == 1)
        return std::memchr(text.data(), needle.front(), size_t(text.size())) != nullptr;
    return containsLong(text.data(), size_t(text.size()), needle.data(), size_t(needle.size()));
}

}

bool containsFolded(QByteArrayView text, QByteArrayView needle) { return needle.isEmpty() || contains(text, needle); }

QString foldAscii(QStringView text)
{
    QString folded = text.toString();
    for (QChar& c : folded)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return folded;
}

QByteArray foldAscii(QByteArrayView utf8)
{
    QByteArray folded(utf8.data(), utf8.size());
    foldInPlace(folded.data(), size_t(folded.size()));
    return folded;
}

void TextSearch::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_folded = foldAscii(QByteArrayView(text.toUtf8()));
}

void TextSearch::join(QStringView field)
{
    // The most bytes a field can take in UTF-8: three for each of its UTF-16
    // units.
    const size_t most = m_joinedLength + 3 * size_t(field.size());
    if (most > m_joined.size())
        m_joined.resize(std::max<size_t>(most, 2 * m_joined.size()));
    char* const start = m_joined.data() + m_joinedLength;
    m_joinedLength += size_t(m_encoder.appendToBuffer(start, field) - start);
}

QByteArrayView TextSearch::joined() const { return {m_joined.data(), qsizetype(m_joinedLength)}; }

bool TextSearch::matches(std::span<const QString> fields)
{
    if (m_folded.isEmpty())
        return true;
    m_joinedLength = 0;
    for (const QString& field : fields)
        join(field);
    foldInPlace(m_joined.data(), m_joinedLength);
    return contains(joined(), m_folded);
}

bool TextSearch::narrowsTo(const QString& text) const
{
    return foldAscii(QByteArrayView(text.toUtf8())).contains(m_folded);
}

void TextSearch::joinCard(db::Table& cards)
{
    m_joinedLength = 0;
    // Each field gives its stored text, never a display form. The value
    // shares the row's text: converting it to a string first would copy it.
    for (int column : m_columns.of(cards)) {
        const QVariant value = cards.currentValue(column);
        if (value.metaType() == QMetaType::fromType<QString>())
            join(*static_cast<const QString*>(value.constData()));
        else if (!value.isNull())
            join(value.toString());
    }
    foldInPlace(m_joined.data(), m_joinedLength);
}

bool TextSearch::matchesCard(db::Table& cards)
{
    if (m_folded.isEmpty())
        return true;
    if (cards.hasRowText())
        return contains(cards.rowText(), m_folded);
    joinCard(cards);
    return contains(joined(), m_folded);
}

QByteArray TextSearch::cardText(db::Table& cards)
{
    // One joiner for the rows of every table that keeps the text.
    static TextSearch joiner;
    joiner.joinCard(cards);
    // Made at its size: the text is held for every card.
    return QByteArray(joiner.m_joinedLength ? joiner.m_joined.data() : "", qsizetype(joiner.m_joinedLength));
}

}
