#pragma once
#include "db/Database.h"

#include <QStringList>
#include <sqlite3.h>

// The statements a connection to the file runs from now on, as SQLite starts
// each (a trigger's own steps left out): for tests of how few a step takes.
class StatementTrace {
public:
    explicit StatementTrace(db::Database& database) : m_handle(database.handle())
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementTrace::traced, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    const QStringList& statements() const { return m_statements; }
    // Without the asking whether another connection wrote meanwhile, which
    // reads no row.
    QStringList readsAndWrites() const
    {
        QStringList kept;
        for (const QString& s : m_statements)
            if (s != QLatin1String("PRAGMA data_version"))
                kept << s;
        return kept;
    }

private:
    static int traced(unsigned, void* self, void*, void* sql)
    {
        const QString text = QString::fromUtf8(static_cast<const char*>(sql));
        if (!text.startsWith(QLatin1String("--")))
            static_cast<StatementTrace*>(self)->m_statements << text;
        return 0;
    }

    sqlite3* m_handle;
    QStringList m_statements;
};
