/*
 * Reads the whole card table in the constructor, in one pass, and keeps two things per card: its
 * stored columns in the chosen form and its folded search text. SQLite builds the search text
 * itself, as one extra column after the stored ones. Only the container of the chosen form is
 * filled; the other row container stays empty, while the texts are held in both forms.
 */
#include "HeldCards.h"

#include "data/CardColumns.h"
#include "data/TextSearch.h"

#include <QStringList>
#include <cstdint>
#include <sqlite3.h>

// Without coalesce a single null field would make the whole chain of || null, and the card would
// lose its search text.
QString joinedSearchFields()
{
    QStringList columns;
    for (const char* c : data::kSearchFields)
        columns << QStringLiteral("coalesce(\"%1\",'')").arg(QLatin1String(c));
    return columns.join(QStringLiteral("||"));
}

namespace {

void pack(std::string& into, char type, const void* bytes, size_t size)
{
    into.push_back(type);
    into.append(static_cast<const char*>(bytes), size);
}

std::string packed(sqlite3_stmt* st, int columns)
{
    std::string row;
    for (int c = 0; c < columns; ++c)
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(st, c);
            pack(row, 'i', &v, sizeof v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(st, c);
            pack(row, 'f', &v, sizeof v);
            break;
        }
        case SQLITE_TEXT: {
            // The length goes before the bytes: "abc" becomes 't', four bytes holding 3, then the
            // three letters.
            const std::uint32_t size = std::uint32_t(sqlite3_column_bytes(st, c));
            pack(row, 't', &size, sizeof size);
            row.append(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), size);
            break;
        }
        // A null leaves only its type byte, and so does a blob.
        default: row.push_back('n'); break;
        }
    row.shrink_to_fit();
    return row;
}

// A null or a blob stays an invalid QVariant.
std::vector<QVariant> variants(sqlite3_stmt* st, int columns)
{
    std::vector<QVariant> row(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: row[size_t(c)] = qint64(sqlite3_column_int64(st, c)); break;
        case SQLITE_FLOAT: row[size_t(c)] = sqlite3_column_double(st, c); break;
        case SQLITE_TEXT:
            row[size_t(c)] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                               sqlite3_column_bytes(st, c));
            break;
        default: break;
        }
    return row;
}

}

HeldCards::HeldCards(sqlite3* handle, Form form)
{
    const QByteArray sql = QStringLiteral("SELECT *, %1 FROM Schede").arg(joinedSearchFields()).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr);
    // The joined search text comes last, so its index equals the number of stored columns.
    const int columns = sqlite3_column_count(st) - 1;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (form == Form::Packed)
            m_packed.push_back(packed(st, columns));
        else
            m_rows.push_back(variants(st, columns));
        m_texts.push_back(data::foldAscii(QByteArrayView(
            reinterpret_cast<const char*>(sqlite3_column_text(st, columns)), sqlite3_column_bytes(st, columns))));
    }
    sqlite3_finalize(st);
}
