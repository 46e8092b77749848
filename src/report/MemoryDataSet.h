#pragma once
#include "report/DataSet.h"

#include <QHash>
#include <QList>
#include <QVariantList>

namespace report {

// A dataset held in memory: a list of rows, each a list of values in the order
// of the field names. Used by tests and by anything that reports over data it
// already has. The current row survives a report: beginReport() saves it and
// endReport() puts it back, as a table adapter would.
class MemoryDataSet : public DataSet {
public:
    MemoryDataSet(QString name, QStringList fields) : m_name(std::move(name)), m_fields(std::move(fields))
    {
        for (int i = 0; i < m_fields.size(); ++i)
            m_index.insert(m_fields.at(i).toLower(), i);
    }

    void addRow(const QVariantList& values) { m_rows.append(values); }
    int rowCount() const { return int(m_rows.size()); }
    void setCurrentRow(int row) { m_current = row; }
    int currentRow() const { return m_current; }
    int beginCalls = 0, endCalls = 0;

    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_fields; }
    void first() override { m_current = 0; }
    void next() override
    {
        if (m_current < m_rows.size())
            ++m_current;
    }
    bool eof() const override { return m_current < 0 || m_current >= m_rows.size(); }
    QVariant value(const QString& field) const override
    {
        if (eof())
            return {};
        int column = m_index.value(field.toLower(), -1);
        const QVariantList& row = m_rows.at(m_current);
        return column >= 0 && column < row.size() ? row.at(column) : QVariant();
    }
    void beginReport() override
    {
        ++beginCalls;
        m_saved = m_current;
    }
    void endReport() override
    {
        ++endCalls;
        m_current = m_saved;
    }

private:
    QString m_name;
    QStringList m_fields;
    QHash<QString, int> m_index;
    QList<QVariantList> m_rows;
    int m_current = 0;
    int m_saved = 0;
};

}
