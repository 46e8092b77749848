#pragma once
#include "report/DataSet.h"

#include <functional>

// The wine list's web page as a report reads it ("PaginaCarta"): one row
// whose field "Indirizzo" is the address guests read it at, for the code
// printed for the tables.
class PageAddressDataSet : public report::DataSet {
public:
    explicit PageAddressDataSet(std::function<QString()> address) : m_address(std::move(address)) {}

    QString name() const override { return QStringLiteral("PaginaCarta"); }
    QStringList fieldNames() const override { return {QStringLiteral("Indirizzo")}; }
    void first() override { m_row = 0; }
    void next() override { m_row = 1; }
    bool eof() const override { return m_row != 0; }
    QVariant value(const QString& field) const override
    {
        if (eof() || field.compare(QLatin1String("Indirizzo"), Qt::CaseInsensitive) != 0)
            return {};
        return m_address ? m_address() : QString();
    }
    void beginReport() override { m_row = 0; }

private:
    std::function<QString()> m_address;
    int m_row = 0;
};
