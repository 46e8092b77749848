#pragma once
#include <QStringView>

struct sqlite3;

namespace db {

// Text order of the cellar: letters compared without regard to case, accents
// deciding only between words that are otherwise equal ("a" < "à" < "b").
// Two texts that differ only in letter case compare equal, so DISTINCT lists
// them once.
int compareText(QStringView a, QStringView b);

// Name of the collation registered on every connection. The server's schema
// makes its own collation of this order under the name that SQL folds this
// one to, so that "COLLATE ENOCELL" reads the same on both engines.
inline constexpr const char* kCollation = "ENOCELL";

void registerCollation(sqlite3* handle);

}
