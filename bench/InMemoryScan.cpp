/*
 * Folds the joined search fields of each card once at construction, so that a count folds only the
 * search text and then goes through the held texts one after another.
 */
#include "InMemoryScan.h"

#include "HeldCards.h"

#include "data/TextSearch.h"

#include <sqlite3.h>

InMemoryScan::InMemoryScan(sqlite3* handle)
{
    const QByteArray sql = QStringLiteral("SELECT %1 FROM Schede").arg(joinedSearchFields()).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        m_texts.push_back(data::foldAscii(
            QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0))));
    sqlite3_finalize(st);
}

qint64 InMemoryScan::count(const QString& text) const
{
    // The search text needs the same folding as the held texts, or a difference in ASCII case
    // would hide a match.
    const QByteArray needle = data::foldAscii(QByteArrayView(text.toUtf8()));
    qint64 n = 0;
    for (const QByteArray& t : m_texts)
        if (data::containsFolded(t, needle))
            ++n;
    return n;
}
