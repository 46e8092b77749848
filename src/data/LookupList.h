#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Database;
}

// The lookup lists of the wine-card window: the values in use for a column,
// kept in the cellar's text order (letters without regard to case), each value
// once however it is capitalised, an empty value at most once.
namespace data {

// Whether `items` already holds `value`, compared without regard to case.
bool lookupContains(const QStringList& items, const QString& value);

// Where `value` belongs in the ordered `items`, or -1 when an item already
// equals it without regard to case.
int lookupInsertPosition(const QStringList& items, const QString& value);

// A lookup list made from stored values (a null value given as empty text).
QStringList lookupItems(QStringList values);

// The query for the distinct stored values of one lookup column, in order,
// values differing only in case coming out once. Only the card table and its
// seven lookup columns are accepted (any letter case), and the statement is
// built from the program's own spelling of them, never from the text given:
// anything else throws AppError.
QString distinctValuesSql(const QString& tableName, const QString& fieldName);

// The seven lookup lists, in the order of kLookupFields, from one pass over
// the cards: the same items as seven queries of distinctValuesSql, the
// spelling kept for case variants being the one of the lowest card ID.
std::vector<QStringList> readLookupLists(db::Database& database);

}
