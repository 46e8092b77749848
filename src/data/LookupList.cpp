#include "data/LookupList.h"

#include "core/Errors.h"
#include "data/CardColumns.h"
#include "db/Collation.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>

namespace data {
namespace {

bool sameIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool before(const QString& a, const QString& b) { return db::compareText(a, b) < 0; }

}

bool lookupContains(const QStringList& items, const QString& value)
{
    // A plain scan: the list may have been given items in any order.
    return std::any_of(items.begin(), items.end(), [&](const QString& item) { return sameIgnoringCase(item, value); });
}

int lookupInsertPosition(const QStringList& items, const QString& value)
{
    if (lookupContains(items, value))
        return -1;
    return int(std::upper_bound(items.begin(), items.end(), value, before) - items.begin());
}

QStringList lookupItems(QStringList values)
{
    std::stable_sort(values.begin(), values.end(), before);
    QStringList items;
    items.reserve(values.size());
    for (const QString& value : std::as_const(values))
        if (items.isEmpty() || !sameIgnoringCase(items.last(), value))
            items << value;
    return items;
}

QString distinctValuesSql(const QString& tableName, const QString& fieldName)
{
    if (tableName.compare(QLatin1String(kCardTable), Qt::CaseInsensitive) != 0)
        throw programFault(QStringLiteral("'%1' is not a table with lookup lists").arg(tableName));
    const auto field = std::find_if(kLookupFields.begin(), kLookupFields.end(), [&](const char* name) {
        return fieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    });
    if (field == kLookupFields.end())
        throw programFault(QStringLiteral("'%1' is not a column with a lookup list").arg(fieldName));
    // The collation on the expression makes DISTINCT treat case-only variants
    // as one value, and orders the values the way the lists are kept.
    const QString column =
        QStringLiteral("\"%1\" COLLATE %2").arg(QLatin1String(*field), QLatin1String(db::kCollation));
    // NULL first, as the embedded engine puts it anyway and a server would not.
    return QStringLiteral("SELECT DISTINCT %1 FROM \"%2\" ORDER BY %1 NULLS FIRST")
        .arg(column, QLatin1String(kCardTable));
}

std::vector<QStringList> readLookupLists(db::Database& database)
{
    QStringList columns;
    for (const char* name : kLookupFields)
        columns << QStringLiteral("\"%1\"").arg(QLatin1String(name));
    // In the cards' order of entry: the embedded engine's rowid is the ID,
    // and a server's table has no rowid.
    db::Statement st(database, QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"ID\"")
                                   .arg(columns.join(QLatin1Char(',')), QLatin1String(kCardTable)));
    // Each stored spelling once, compared as bytes before anything is
    // decoded: a cellar repeats a few thousand values over every card.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::unordered_set<std::string, Hash, std::equal_to<>>> seen(kLookupFields.size());
    std::vector<QStringList> values(kLookupFields.size());
    while (st.step()) {
        for (size_t c = 0; c < kLookupFields.size(); ++c) {
            const int col = int(c);
            // A null value is an empty item, like an empty text.
            const auto [utf8, size] = st.isNull(col) ? std::pair<const char*, int>("", 0) : st.rawText(col);
            const std::string_view text(utf8, size_t(size));
            if (seen[c].find(text) != seen[c].end())
                continue;
            seen[c].emplace(text);
            values[c] << QString::fromUtf8(utf8, size);
        }
    }
    std::vector<QStringList> lists;
    lists.reserve(values.size());
    for (QStringList& v : values)
        lists.push_back(lookupItems(std::move(v)));
    return lists;
}

}
