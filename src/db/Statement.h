#pragma once
#include "core/UserText.h"
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// One prepared statement on the raw connection. Errors are thrown as AppError
// carrying the engine's message.
class Statement {
public:
    Statement(sqlite3* handle, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value); // 1-based; invalid/null QVariant = NULL
    void bindAll(const QVariantList& values);    // the values in order, from index 1
    bool step();                                  // true while a row is available
    void exec();                                  // step to the end
    void reset();

    int columnCount() const;
    QString columnName(int col) const;
    bool isNull(int col) const;
    bool isText(int col) const;
    QVariant value(int col) const;                // text, qint64 or double
    QString text(int col) const;
    std::pair<const char*, int> rawText(int col) const; // UTF-8 bytes, valid until the next step
    double real(int col) const;
    qint64 integer(int col) const;

private:
    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
};

// Throws the engine's last error on the connection as an AppError.
[[noreturn]] void throwEngineError(sqlite3* handle);
// A file of the database that the system would not let us read or write; the
// detail is the system's or the engine's own text.
UserText fileAccessFailure(const QString& detail);

}
