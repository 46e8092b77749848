#pragma once
#include <QStringView>
#include <string>

struct sqlite3;

namespace db {

// Text order of the cellar: letters compared without regard to case, accents
// deciding only between words that are otherwise equal ("a" < "à" < "b").
// Two texts that differ only in letter case compare equal, so DISTINCT lists
// them once.
int compareText(QStringView a, QStringView b);

// A byte string whose plain byte order (shorter first when one is the start
// of the other) is compareText's order: made once per text, it lets a list be
// sorted with a byte comparison rather than the character tables at every
// comparison. The primary keys come first, then a zero byte, then the
// secondary keys, each key a character written as UTF-8 (whose byte order is
// the order of the characters).
std::string sortKey(QStringView text);

// Name of the collation registered on every connection. The server's schema
// makes its own collation of this order under the name that SQL folds this
// one to, so that "COLLATE ENOCELL" reads the same on both engines.
inline constexpr const char* kCollation = "ENOCELL";

void registerCollation(sqlite3* handle);

}
