#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

// What the report engine reads a table through. An adapter over the program's
// own table component implements it; tests use MemoryDataSet.
//
// value() gives:
//   text            -> QString
//   numbers         -> double (integers may come as int or qlonglong too)
//   yes/no          -> bool
//   dates           -> QDate for a day, QDateTime when there is a time of day
//   null / no date  -> an invalid QVariant
//
// Preparing a report calls beginReport() on every registered dataset before it
// reads any of them and endReport() on each afterwards, also when preparation
// fails, so an adapter can save and restore the table's position there.
class DataSet {
public:
    virtual ~DataSet() = default;
    virtual QString name() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // field is one of fieldNames(), spelled as there.
    virtual QVariant value(const QString& field) const = 0;
    // What the program calls the field where a person reads it (a caption
    // token such as "[PREZZO_ACQUISTO]"), or "" when only its name says it.
    virtual QString fieldCaption(const QString& field) const
    {
        Q_UNUSED(field);
        return {};
    }
    virtual void beginReport() {}
    virtual void endReport() {}
};

}
