#pragma once
#include "core/UserText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace data {

// A CSV file read as text: UTF-8 (with or without a byte-order mark) or,
// when it is not valid UTF-8, Windows-1252; UTF-16 with a byte-order mark
// too, as spreadsheets save "Unicode text".
struct CsvText {
    QString text;
    QString encoding; // "UTF-8", "UTF-16", "Windows-1252"
};
// Throws AppError when the file cannot be read or is not text at all.
CsvText readCsvText(const QString& path);
CsvText decodeCsvText(const QByteArray& bytes, const QString& path);

// The separator the file's first lines use most consistently: comma,
// semicolon, tab or vertical bar (quoted text does not count).
QChar guessCsvSeparator(const QString& text);

// One record: its fields and the line it starts on (from 1). A record that
// cannot be read carries a reason and no fields.
struct CsvRecord {
    int line = 0;
    QStringList fields;
    UserText refusal;
    bool refused() const { return !refusal.isEmpty(); }
};

// Records one at a time, RFC 4180 style: fields in double quotes may hold
// the separator, doubled quotes and line breaks. Blank lines are passed over.
// A record longer than kMaxRecordChars is refused and reading goes on at the
// next line, as does one whose quote never closes.
class CsvParser {
public:
    static constexpr qsizetype kMaxRecordChars = 1 << 20;

    CsvParser(const QString& text, QChar separator);
    bool next(CsvRecord& record);
    // How far through the text, from 0 to 1000.
    int permille() const;

private:
    void skipToNextLine();

    QString m_text; // shared, not copied
    QChar m_separator;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// Every record of a text, the first one being the header.
struct CsvTable {
    QStringList header;
    int headerLine = 0;
    // Why the first line, which names the columns, was refused (too long, a
    // quote left open); the rows are not read as columns then.
    UserText headerRefusal;
    QVector<CsvRecord> rows;
};
CsvTable parseCsvTable(const QString& text, QChar separator);

}
