#include "data/JournalPurge.h"

#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Query.h"

#include <QDate>

namespace {

// Deleting many rows touches pages all over the journal and its date index;
// with the connection's usual small page cache they are written out and read
// back again and again in the middle of the delete. The purge gets a larger
// cache (up to 64 MiB, taken only as used) for its duration.
class LargerPageCache {
public:
    explicit LargerPageCache(db::Database& database) : m_database(database)
    {
        db::Query current(database);
        current.setSql(QStringLiteral("PRAGMA cache_size"));
        current.open();
        m_previous = current.value(0, 0).toLongLong();
        m_database.execute(QStringLiteral("PRAGMA cache_size = -65536"));
    }
    ~LargerPageCache()
    {
        try {
            m_database.execute(QStringLiteral("PRAGMA cache_size = %1").arg(m_previous));
        } catch (...) {
            // Only the cache's size is at stake.
        }
    }
    LargerPageCache(const LargerPageCache&) = delete;
    LargerPageCache& operator=(const LargerPageCache&) = delete;

private:
    db::Database& m_database;
    qint64 m_previous = 0;
};

// The rows to purge: those without a date and those before the bound.
const char* const kRowsToPurge = R"("Giornale" WHERE "Data" IS NULL OR "Data" < ?)";

// Dates are stored as ISO text ("yyyy-MM-dd", with " HH:mm:ss" when they
// carry a time), which sorts as the dates do: every row of the chosen day or
// before, whatever its time, sorts before the chosen day followed by "~",
// which comes after the blank and every digit. (The day after would not do
// for 31 December 9999, which has no day after in ISO text.)
QString purgeBound(double day)
{
    const QDate chosen = db::fromDays(db::dayOnly(day)).date();
    return chosen.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('~');
}

}

int countJournalToPurge(db::Database& database, double day)
{
    if (day == 0.0)
        return 0;
    db::Query count(database);
    count.setSql(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(kRowsToPurge), {purgeBound(day)});
    count.open();
    return int(count.value(0, 0).toLongLong());
}

int purgeJournal(db::Database& database, double day)
{
    if (day == 0.0)
        return 0;
    LargerPageCache cache(database);
    db::Transaction transaction(database);
    const int deleted = database.execute(QStringLiteral("DELETE FROM ") + QLatin1String(kRowsToPurge), {purgeBound(day)});
    transaction.commit();
    database.noteWrite(QStringLiteral("Giornale"));
    return deleted;
}
