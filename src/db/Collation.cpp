#include "db/Collation.h"

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <vector>

namespace db {
namespace {

// One collator for the whole program: ICU's comparisons and sort keys take it
// as const and may run from any thread at once.
class Collator {
public:
    Collator()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open("und-u-ks-level2", &status);
        if (U_FAILURE(status) || !m_collator) {
            // The root order is built into ICU's data and cannot be missing
            // where the library loads; fall back to it all the same.
            status = U_ZERO_ERROR;
            m_collator = ucol_open("", &status);
            ucol_setStrength(m_collator, UCOL_SECONDARY);
        }
    }
    ~Collator() { ucol_close(m_collator); }
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;

    const UCollator* get() const { return m_collator; }

private:
    UCollator* m_collator = nullptr;
};

const UCollator* collator()
{
    static const Collator instance;
    return instance.get();
}

int sign(UCollationResult r) { return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0; }

int collate(void*, int na, const void* a, int nb, const void* b)
{
    UErrorCode status = U_ZERO_ERROR;
    return sign(
        ucol_strcollUTF8(collator(), static_cast<const char*>(a), na, static_cast<const char*>(b), nb, &status));
}

}

int compareText(QStringView a, QStringView b)
{
    return sign(ucol_strcoll(collator(), a.utf16(), int32_t(a.size()), b.utf16(), int32_t(b.size())));
}

void appendSortKey(std::string& into, QStringView text)
{
    // Most keys fit the first guess; the length ICU gives counts the
    // terminating zero, which the key leaves out.
    const size_t start = into.size();
    size_t room = size_t(text.size()) * 3 + 16;
    for (;;) {
        into.resize(start + room);
        const int32_t needed = ucol_getSortKey(collator(), text.utf16(), int32_t(text.size()),
                                               reinterpret_cast<uint8_t*>(into.data() + start), int32_t(room));
        if (needed <= int32_t(room)) {
            into.resize(start + size_t(needed > 0 ? needed - 1 : 0));
            return;
        }
        room = size_t(needed);
    }
}

std::string sortKey(QStringView text)
{
    std::string key;
    appendSortKey(key, text);
    return key;
}

std::int32_t collationVersion()
{
    UVersionInfo version;
    ucol_getVersion(collator(), version);
    return std::int32_t(std::uint32_t(version[0]) << 24 | std::uint32_t(version[1]) << 16
                        | std::uint32_t(version[2]) << 8 | std::uint32_t(version[3]));
}

void registerCollation(sqlite3* handle)
{
    sqlite3_create_collation_v2(handle, kCollation, SQLITE_UTF8, nullptr, &collate, nullptr);
}

void reindexWhenOrderChanged(sqlite3* handle)
{
    auto number = [handle](const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::int32_t value = 0;
        if (sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return value;
    };
    auto storedVersion = [&number] { return number("PRAGMA user_version"); };
    const std::int32_t current = collationVersion();
    if (storedVersion() == current || sqlite3_db_readonly(handle, "main") != 0)
        return;
    // Only an index (or a table's own key) built in the collation holds its
    // order; a file with none is left unwritten.
    if (number("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%ENOCELL%'") == 0)
        return;
    // Under the write lock, read again: another program may have done it.
    if (sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    bool done = storedVersion() == current;
    if (!done) {
        const std::string sql = std::string("REINDEX \"") + kCollation
                                + "\"; PRAGMA user_version = " + std::to_string(current);
        done = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_exec(handle, done ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
}

}
