#include "data/TextSearch.h"

#include "db/Table.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The search runs over the text of every card each time the list is read, so
// folding and searching go eight characters at a time where the processor
// allows it.
namespace data {
namespace {

inline char16_t foldChar(char16_t c) { return char16_t(c - (char16_t(c - u'a') < 26 ? u'a' - u'A' : 0)); }

void foldInPlace(char16_t* text, size_t length)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i below = _mm_set1_epi16(short(u'a' - 1));
    const __m128i above = _mm_set1_epi16(short(u'z' + 1));
    const __m128i step = _mm_set1_epi16(short(u'a' - u'A'));
    for (; i + 8 <= length; i += 8) {
        auto* at = reinterpret_cast<__m128i*>(text + i);
        const __m128i c = _mm_loadu_si128(at);
        // Signed compares: characters from U+8000 up read as negative and
        // are left alone like every other character outside a to z.
        const __m128i lower = _mm_and_si128(_mm_cmpgt_epi16(c, below), _mm_cmplt_epi16(c, above));
        _mm_storeu_si128(at, _mm_sub_epi16(c, _mm_and_si128(lower, step)));
    }
#endif
    for (; i < length; ++i)
        text[i] = foldChar(text[i]);
}

// Whether `needle` (two characters or more) occurs in `text`: positions whose
// first and last characters both match are picked out, and only those are
// compared in full.
bool containsLong(const char16_t* text, size_t length, const char16_t* needle, size_t size)
{
    if (size > length)
        return false;
    const size_t lastStart = length - size;
    auto matchesAt = [&](size_t start) { return std::equal(needle + 1, needle + size - 1, text + start + 1); };
    size_t at = 0;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi16(short(needle[0]));
    const __m128i last = _mm_set1_epi16(short(needle[size - 1]));
    for (; at + 8 <= lastStart + 1; at += 8) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + size - 1));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi16(starts, first), _mm_cmpeq_epi16(ends, last));
        unsigned mask = unsigned(_mm_movemask_epi8(both)); // two bits a position
        while (mask) {
            const unsigned bit = unsigned(__builtin_ctz(mask));
            if (matchesAt(at + bit / 2))
                return true;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; at <= lastStart; ++at)
        if (text[at] == needle[0] && text[at + size - 1] == needle[size - 1] && matchesAt(at))
            return true;
    return false;
}

bool contains(QStringView text, QStringView needle)
{
    if (needle.size() == 1)
        return text.indexOf(needle.front()) >= 0;
    return containsLong(text.utf16(), size_t(text.size()), needle.utf16(), size_t(needle.size()));
}

}

bool containsFolded(QStringView text, QStringView needle) { return needle.isEmpty() || contains(text, needle); }

QString foldAscii(QStringView text)
{
    QString folded = text.toString();
    foldInPlace(reinterpret_cast<char16_t*>(folded.data()), size_t(folded.size()));
    return folded;
}

void TextSearch::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_folded = foldAscii(text);
}

void TextSearch::join(QStringView field)
{
    const size_t length = m_joinedLength + size_t(field.size());
    if (length > m_joined.size())
        m_joined.resize(std::max<size_t>(length, 2 * m_joined.size()));
    std::copy(field.utf16(), field.utf16() + field.size(), m_joined.data() + m_joinedLength);
    m_joinedLength = length;
}

bool TextSearch::joinedMatches()
{
    foldInPlace(m_joined.data(), m_joinedLength);
    return contains(QStringView(m_joined.data(), qsizetype(m_joinedLength)), m_folded);
}

bool TextSearch::matches(std::span<const QString> fields)
{
    if (m_folded.isEmpty())
        return true;
    m_joinedLength = 0;
    for (const QString& field : fields)
        join(field);
    return joinedMatches();
}

bool TextSearch::narrowsTo(const QString& text) const { return foldAscii(text).contains(m_folded); }

void TextSearch::joinCard(db::Table& cards)
{
    m_joinedLength = 0;
    // Each field gives its stored text, never a display form. The value is
    // read in place: converting it to a string first would copy it again.
    for (int column : m_columns.of(cards)) {
        const QVariant& value = cards.currentValue(column);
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
    return contains(QStringView(m_joined.data(), qsizetype(m_joinedLength)), m_folded);
}

QString TextSearch::cardText(db::Table& cards)
{
    // One joiner for the rows of every table that keeps the text.
    static TextSearch joiner;
    joiner.joinCard(cards);
    return QString(reinterpret_cast<const QChar*>(joiner.m_joined.data()), qsizetype(joiner.m_joinedLength));
}

}
