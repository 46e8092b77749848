#include "db/Collation.h"

#include <QString>
#include <sqlite3.h>

namespace db {
namespace {

// Base letter of a character with accents stripped, case folded.
QString baseForm(QStringView s)
{
    QString decomposed = s.toString().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing
            || c.category() == QChar::Mark_SpacingCombining)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

int sign(int v) { return (v > 0) - (v < 0); }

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
    if (int primary = sign(baseForm(a).compare(baseForm(b))))
        return primary;
    return sign(a.toString().toCaseFolded().compare(b.toString().toCaseFolded()));
}

void registerCollation(sqlite3* handle)
{
    sqlite3_create_collation_v2(handle, kCollation, SQLITE_UTF8, nullptr, &collate, nullptr);
}

}
