#pragma once
#include "core/UserText.h"
#include "db/Engine.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <utility>

struct sqlite3;

namespace db {

class Database;

// One prepared statement on the cellar's connection, whichever engine holds
// it. Errors are thrown as AppError carrying a message for the user.
class Statement {
public:
    Statement(Database& db, const QString& sql);
    // On an embedded database file of the housekeeping's own.
    Statement(sqlite3* handle, const QString& sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value) { m_impl->bind(index, value); } // 1-based
    void bindAll(const QVariantList& values);                                   // the values in order, from index 1
    bool step() { return m_impl->step(); }                                      // true while a row is available
    void exec();                                                                // step to the end
    void reset() { m_impl->reset(); }

    int columnCount() const { return m_impl->columnCount(); }
    QString columnName(int col) const { return m_impl->columnName(col); }
    bool isNull(int col) const { return m_impl->isNull(col); }
    bool isText(int col) const { return m_impl->isText(col); }
    QVariant value(int col) const { return m_impl->value(col); } // text, qint64 or double
    QString text(int col) const;
    // UTF-8 bytes, valid until the next step
    std::pair<const char*, int> rawText(int col) const { return m_impl->rawText(col); }
    double real(int col) const { return m_impl->real(col); }
    qint64 integer(int col) const { return m_impl->integer(col); }
    int changes() const { return m_impl->changes(); }
    qint64 insertedId() const { return m_impl->insertedId(); }

private:
    std::unique_ptr<EngineStatement> m_impl;
};

// A file of the database that the system would not let us read or write; the
// detail is the system's or the engine's own text.
UserText fileAccessFailure(const QString& detail);

}
