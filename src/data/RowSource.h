#pragma once
#include "core/UserText.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace data {

// One row of a file being imported: its cells and the line (or sheet row) it
// starts on, from 1. A row that cannot be read carries a reason and no cells.
struct SourceRow {
    int line = 0;
    QVariantList cells;
    UserText refusal;
    bool refused() const { return !refusal.isEmpty(); }
};

// The rows of a file, one at a time, read again from the start as often as
// asked: an import reads a file through once to count and once to store,
// never holding it whole. The first row is the header.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual const QStringList& header() const = 0;
    // Why the first row, which names the columns, could not be read (too
    // long, a quote left open), and its line; empty when it was read.
    virtual UserText headerRefusal() const { return {}; }
    virtual int headerLine() const { return 1; }
    // Back to the first row after the header.
    virtual void restart() = 0;
    virtual bool next(SourceRow& row) = 0;
    // How far through the file, from 0 to 1000.
    virtual int permille() const = 0;
    // Cells hold typed values (text, number, date, yes/no) as a spreadsheet
    // stores them, rather than texts to be read.
    virtual bool typed() const = 0;
    // The decimal separator the file's form suggests when its numbers do not
    // tell (a semicolon between fields goes with a decimal comma).
    virtual std::optional<QChar> decimalHint() const { return std::nullopt; }
};

}
