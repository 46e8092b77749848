#include "db/Collation.h"

#include <QString>
#include <array>
#include <sqlite3.h>

namespace db {
namespace {

// For the Latin letters (up to U+024F) a table gives each character's base
// letter, case folded, and whether it carries an accent; this spares the
// decomposition of every text at every comparison while sorting.
struct LatinTable {
    std::array<char16_t, 0x250> base{};
    std::array<char16_t, 0x250> secondary{}; // the character folded, accents kept
    LatinTable()
    {
        for (char16_t c = 0; c < base.size(); ++c) {
            const QString folded = QString(QChar(c)).toCaseFolded();
            const QString decomposed = folded.normalized(QString::NormalizationForm_KD);
            QChar first = decomposed.isEmpty() ? QChar(c) : decomposed.at(0);
            if (first.category() == QChar::Mark_NonSpacing)
                first = QChar(c);
            base[c] = first.unicode();
            secondary[c] = folded.size() == 1 ? folded.at(0).unicode() : c;
        }
    }
};

const LatinTable& latin()
{
    static const LatinTable table;
    return table;
}

bool isMark(QChar c)
{
    const auto cat = c.category();
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing || cat == QChar::Mark_SpacingCombining;
}

// Base letter of every character with accents stripped, case folded.
QString baseForm(QStringView s)
{
    QString decomposed = s.toString().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (!isMark(c))
            out.append(c);
    return out.toCaseFolded();
}

int sign(int v) { return (v > 0) - (v < 0); }

int compareSlow(QStringView a, QStringView b)
{
    if (int primary = sign(baseForm(a).compare(baseForm(b))))
        return primary;
    return sign(a.toString().toCaseFolded().compare(b.toString().toCaseFolded()));
}

bool allLatin(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x250)
            return false;
    return true;
}

int compareAscii(const unsigned char* a, int na, const unsigned char* b, int nb)
{
    const int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        unsigned char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return sign(na - nb);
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
    // Most cellar texts are plain ASCII: compare those without any conversion.
    if (isAscii(pa, na) && isAscii(pb, nb))
        return compareAscii(pa, na, pb, nb);
    return compareText(QString::fromUtf8(reinterpret_cast<const char*>(pa), na),
                       QString::fromUtf8(reinterpret_cast<const char*>(pb), nb));
}

}

int compareText(QStringView a, QStringView b)
{
    if (!allLatin(a) || !allLatin(b))
        return compareSlow(a, b);
    const LatinTable& t = latin();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = t.base[a[i].unicode()], cb = t.base[b[i].unicode()];
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = t.secondary[a[i].unicode()], cb = t.secondary[b[i].unicode()];
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

void registerCollation(sqlite3* handle)
{
    sqlite3_create_collation_v2(handle, kCollation, SQLITE_UTF8, nullptr, &collate, nullptr);
}

}
