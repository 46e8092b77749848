#pragma once
#include <QStringView>
#include <cstdint>
#include <string>

struct sqlite3;

namespace db {

// Text order of the cellar: ICU's root order at secondary strength, the order
// of the server's collation "und-u-ks-level2", so both engines sort alike.
// Letter case is ignored and accents decide only between words that are
// otherwise equal ("a" < "à" < "b"); two texts that differ only in case
// compare equal, so DISTINCT lists them once.
int compareText(QStringView a, QStringView b);

// A byte string whose plain byte order is compareText's order (equal keys for
// texts that compare equal): made once per text, it lets a list be sorted with
// a byte comparison instead of the collation at every comparison.
std::string sortKey(QStringView text);
// The same key appended to `into`: many keys made into one buffer take no
// allocation each.
void appendSortKey(std::string& into, QStringView text);

// The version of this order (ICU's collator version, packed): it changes when
// a new ICU sorts some texts differently.
std::int32_t collationVersion();

// Name of the collation registered on every connection. The server's schema
// makes its own collation of this order under the name that SQL folds this
// one to, so that "COLLATE ENOCELL" reads the same on both engines.
inline constexpr const char* kCollation = "ENOCELL";

void registerCollation(sqlite3* handle);

// A file with indexes in this collation keeps the version of the order they
// were built in (as its user version); when it differs from this one, they
// are built again and the version written, once. A file nobody can write
// meanwhile (another program writing, a read-only file) is left as it is
// until the next opening; a file with no such index is never written.
void reindexWhenOrderChanged(sqlite3* handle);

}
