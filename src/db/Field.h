#pragma once
#include "core/UserText.h"

#include <QString>
#include <QVariant>

namespace db {

class Table;

enum class FieldKind { AutoNumber, Text, Float, SmallInt, Integer, Boolean, DateTime };

struct ColumnInfo {
    QString name;
    FieldKind kind = FieldKind::Text;
    int width = 0;           // characters, for text columns
    bool calculated = false; // computed for every row read, never stored
    QString displayFormat;   // "#", "0.00;;#", "0;;#" or empty
    QString displayLabel;    // caption token for messages, or empty
};

// One column of the current row of a table: the edit buffer while the table is
// being edited, the row being judged while the record filter runs, the current
// row otherwise. Values of an empty table read as null.
class Field {
public:
    Field(Table* table, int column) : m_table(table), m_column(column) {}

    const ColumnInfo& info() const;
    QString name() const { return info().name; }
    // The column as messages name it: its caption, else its name.
    UserText displayName() const;

    bool isNull() const;
    QVariant value() const;   // QString, double, qint64, bool, or double days for dates
    QString asString() const; // the stored value as text ("" for null)
    double asFloat() const;   // 0 for null; text that is no number raises an error
    qint64 asInteger() const;
    double asDateTime() const;   // days since 30 December 1899, 0 for none
    bool asBoolean() const;      // false for null
    QString displayText() const; // through the column's display format

    void setValue(const QVariant& value); // converted to the column's kind
    void setAsString(const QString& text);
    void setAsFloat(double value);
    void setAsInteger(qint64 value);
    void setAsDateTime(double days); // 0 clears the date
    void setAsBoolean(bool value);
    void clear();

private:
    Table* m_table;
    int m_column;
};

}
