#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

// The tables of a database kept by the Windows program, as the conversion
// reads them: AccessFile reads a real Access file, tests give their own rows.
namespace jet {

// What a column of the old database holds, as far as the conversion cares.
enum class ValueKind { Text, Number, WholeNumber, YesNo, Date, Unsupported };

struct SourceColumn {
    QString name;
    ValueKind kind = ValueKind::Unsupported;
    QString typeName; // the old engine's name for the type, for messages
};

// One table, read row by row from the first.
class SourceTable {
public:
    virtual ~SourceTable() = default;
    virtual QVector<SourceColumn> columns() const = 0;
    // The number of rows the file says the table holds.
    virtual qint64 rowCount() const = 0;
    // Moves to the next row; false after the last row that could be read.
    virtual bool next() = 0;
    // The current row's value of a column: QString, double, qint64, bool, or
    // for a date the days since 30 December 1899 (double); null when none.
    virtual QVariant value(int column) const = 0;
};

class Source {
public:
    virtual ~Source() = default;
    virtual QString fileName() const = 0;
    virtual QStringList tableNames() const = 0; // the user's tables, not the engine's own
    virtual std::unique_ptr<SourceTable> table(const QString& name) = 0;
};

}
