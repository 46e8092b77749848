/*
 * Runs plain SQL on a SQLite connection to give the benchmarks their baseline figures. exec(),
 * scalar() and readToEnd() each build a statement through prepare(), step it, pass the last result
 * code to check() and finalize it, so no statement outlives the call. A failing call ends the
 * process, and callers therefore get no error value to test.
 */
#include "BareSqlite.h"

#include "data/CardColumns.h"
#include "db/Collation.h"

#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

BareSqlite::BareSqlite(const QString& path)
{
    // Without SQLITE_OPEN_CREATE a missing file is an error here, not a new empty database that
    // would give meaningless figures.
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr), "open");
    sqlite3_busy_timeout(m_handle, 5000);
    // Has to come before the first statement that names the collation, since SQLite resolves it
    // while preparing.
    db::registerCollation(m_handle);
}

BareSqlite::~BareSqlite()
{
    // A borrowed handle stays open for whoever lent it.
    if (m_owned)
        sqlite3_close(m_handle);
}

void BareSqlite::check(int rc, const char* what) const
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    // SQLite leaves the handle null when it cannot allocate one; the message then comes from the
    // code alone.
    std::fprintf(stderr, "bare SQLite, %s: %s\n", what, m_handle ? sqlite3_errmsg(m_handle) : sqlite3_errstr(rc));
    std::exit(2);
}

sqlite3_stmt* BareSqlite::prepare(const QString& sql, const QVariantList& values)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    check(sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &st, nullptr), text.constData());
    // SQLite numbers parameters from 1, so values.at(0) goes to the first question mark.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        switch (v.typeId()) {
        case QMetaType::Double: sqlite3_bind_double(st, i + 1, v.toDouble()); break;
        case QMetaType::Int:
        case QMetaType::LongLong: sqlite3_bind_int64(st, i + 1, v.toLongLong()); break;
        default:
            if (v.isNull()) {
                sqlite3_bind_null(st, i + 1);
            } else {
                const QByteArray utf8 = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone at the end of
                // this block, before the statement is stepped.
                sqlite3_bind_text(st, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
    }
    return st;
}

void BareSqlite::exec(const QString& sql, const QVariantList& values)
{
    sqlite3_stmt* st = prepare(sql, values);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    check(rc, "step");
    sqlite3_finalize(st);
}

qint64 BareSqlite::scalar(const QString& sql, const QVariantList& values)
{
    sqlite3_stmt* st = prepare(sql, values);
    const int rc = sqlite3_step(st);
    check(rc, "step");
    // No row gives 0, and so does a NULL, which SQLite converts to 0.
    const qint64 value = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return value;
}

qint64 BareSqlite::readToEnd(const QString& sql, const QVariantList& values)
{
    sqlite3_stmt* st = prepare(sql, values);
    const int columns = sqlite3_column_count(st);
    qint64 rows = 0;
    volatile size_t sink = 0; // keeps the reads from being optimised away
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sink = sink + size_t(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: sink = sink + size_t(sqlite3_column_double(st, c) != 0); break;
            case SQLITE_TEXT:
                // Fetched before the length, so that the bytes counted are those of the UTF-8
                // text.
                sqlite3_column_text(st, c);
                sink = sink + size_t(sqlite3_column_bytes(st, c));
                break;
            default: break;
            }
        }
    }
    check(rc, "step");
    sqlite3_finalize(st);
    return rows;
}

QString bareSearchPredicate()
{
    // In SQL, NULL || 'x' is NULL: without coalesce one unset field would hide the whole card from
    // the search.
    QStringList fields;
    for (const char* name : data::kSearchFields)
        fields << QStringLiteral("coalesce(\"%1\",'')").arg(QLatin1String(name));
    return QStringLiteral("instr(upper(%1), upper(?)) > 0").arg(fields.join(QStringLiteral("||")));
}
