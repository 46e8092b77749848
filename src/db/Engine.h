#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

namespace db {

// A stored column as the engine declares it, its type in the words of the
// embedded engine's schema ("TEXT(50)", "DOUBLE", "BOOLEAN", "DATETIME",
// "INTEGER" for the counter), so that the tables read both engines alike.
struct DeclaredColumn {
    QString name;
    QString type;
    bool counter = false;
};

// One prepared statement of an engine. Values are bound from 1; a null or
// invalid QVariant binds NULL. Errors are thrown as AppError with a message
// the user can read.
class EngineStatement {
public:
    virtual ~EngineStatement() = default;
    virtual void bind(int index, const QVariant& value) = 0;
    virtual bool step() = 0;  // true while a row is available
    virtual void reset() = 0; // back to before the first row, bindings cleared

    virtual int columnCount() const = 0;
    virtual QString columnName(int col) const = 0;
    virtual bool isNull(int col) const = 0;
    virtual bool isText(int col) const = 0;
    virtual QVariant value(int col) const = 0;                      // text, qint64 or double
    virtual std::pair<const char*, int> rawText(int col) const = 0; // UTF-8, valid until the next step
    virtual double real(int col) const = 0;
    virtual qint64 integer(int col) const = 0;

    // Rows the last run of a writing statement changed.
    virtual int changes() const = 0;
    // The counter an INSERT gave its row (prepared with insertedIdClause()).
    virtual qint64 insertedId() const = 0;
};

// One connection to the cellar on one engine, and what differs in its SQL.
class Engine {
public:
    virtual ~Engine() = default;
    virtual std::unique_ptr<EngineStatement> prepare(const QString& sql) = 0;
    // The stored columns of a table in their order; empty when it has none.
    virtual QList<DeclaredColumn> columns(const QString& table) = 0;
    // Moves whenever another connection committed a change.
    virtual quint64 othersCommits() = 0;
    // Where the engine hears of other connections' commits as they happen:
    // a socket that becomes readable, or -1 when it has none.
    virtual int noticeSocket() const { return -1; }
    // The tables other connections changed since last asked, read from
    // what reached the notice socket.
    virtual QStringList takeOthersChanges() { return {}; }
    // Called when notices were heard while a statement ran (so the socket
    // will not tell of them) or the notice socket changed.
    std::function<void()> noticesWaiting;
    // The statement that opens the outermost transaction, taking the write
    // lock at once where the engine has one for the whole database.
    virtual QString beginSql() const = 0;
    // "column IS ?" comparing NULL as a value, in the engine's words.
    virtual QString sameValueSql(const QString& column) const = 0;
    // Appended to an INSERT so that insertedId() can give the new counter.
    virtual QString insertedIdClause(const QString& counterColumn) const = 0;
    // Appended to a SELECT of one row inside a transaction, so that the row
    // read stays as read until the transaction ends.
    virtual QString lockingReadClause() const = 0;
    // Appended to an ORDER BY key so that NULL sorts before every value.
    virtual QString nullsInOrder(bool descending) const = 0;
    // A value that every stored date of `day`, whatever its time, and of the
    // days before sorts below, and no later date.
    virtual QVariant afterDay(const QDate& day) const = 0;
    // A condition true when the text `expression` holds the text bound to
    // its one "?" mark, ASCII letters matching in either case and every
    // other character only itself.
    virtual QString containsIgnoringCaseSql(const QString& expression) const = 0;
    // After rows were written with IDs of their own: the counter of `table`
    // gives the next after the largest ID stored.
    virtual void counterPastIds(const QString& table, const QString& counterColumn) = 0;
    // Around a write over many rows (a purge): the engine may prepare for it.
    virtual void largeWrite(bool starts) { Q_UNUSED(starts); }
};

}
