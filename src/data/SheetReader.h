#pragma once
#include "data/RowSource.h"

#include <QString>
#include <memory>

namespace data {

// The first sheet of an .xlsx or .ods workbook as rows of typed cells: text
// as QString, numbers as double, dates as QDate or QDateTime, yes/no as bool,
// an empty cell as no value. Read from the file as it goes, never whole;
// rows with no value are passed over, and a row's line is its row number in
// the sheet.
class SheetSource : public RowSource {
public:
    // Throws AppError when the file cannot be read or is no such workbook.
    explicit SheetSource(const QString& path);
    ~SheetSource() override;

    const QStringList& header() const override { return m_header; }
    int headerLine() const override { return m_headerLine; }
    void restart() override;
    bool next(SourceRow& row) override;
    int permille() const override;
    bool typed() const override { return true; }

    // How one kind of workbook keeps its rows.
    class Rows;

private:
    QString m_path;
    std::unique_ptr<Rows> m_rows;
    QStringList m_header;
    int m_headerLine = 0;
};

}
