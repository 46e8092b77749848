#pragma once
#include "core/UserText.h"
#include "data/RowSource.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <functional>
#include <memory>

namespace data {

// How a CSV file's bytes are text: UTF-8 (with or without a byte-order mark)
// or, when it is not valid UTF-8, Windows-1252; UTF-16 with a byte-order mark
// too, as spreadsheets save "Unicode text".
enum class CsvEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };
QString encodingName(CsvEncoding encoding); // "UTF-8", "UTF-16", "Windows-1252"

// The text of a device, a piece at a time, in the encoding found for it.
class CsvTextFeed {
public:
    // Reads the whole device once to find its encoding; throws AppError
    // (naming `path`) when it is not text at all.
    CsvTextFeed(QIODevice& device, const QString& path);
    CsvEncoding encoding() const { return m_encoding; }
    // Back to the start of the text.
    void restart();
    // Appends the next piece to `text`; false at the end.
    bool more(QString& text);
    int permille() const;

private:
    QIODevice& m_device;
    CsvEncoding m_encoding = CsvEncoding::Utf8;
    std::unique_ptr<QStringDecoder> m_decoder;
};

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
// the separator, doubled quotes and line breaks; the apostrophe a spreadsheet
// export puts before a quoted text that would run as a formula is taken off.
// Blank lines are passed over. A record that cannot be read is refused, and
// reading goes on at the line after the one it starts on: a quote that never
// closes, or whose record then has another number of fields than the
// header, text after a closing quote, a record longer than kMaxRecordChars.
class CsvParser {
public:
    static constexpr qsizetype kMaxRecordChars = 1 << 20;

    CsvParser(const QString& text, QChar separator);
    CsvParser(CsvTextFeed& feed, QChar separator);
    // The fields the header has, once it is read: a record spanning lines
    // with another count is a quote left open.
    void expectFields(qsizetype count) { m_expected = count; }
    bool next(CsvRecord& record);

private:
    enum class Outcome { Record, NeedMore };
    Outcome parse(CsvRecord& record, bool atEnd);
    bool refill();
    void resumeAfterLine(qsizetype start, int line);
    bool fieldsFit(const QStringList& fields) const;

    CsvTextFeed* m_feed = nullptr;
    QString m_text;
    QChar m_separator;
    qsizetype m_pos = 0;
    int m_line = 1;
    qsizetype m_expected = 0;
};

// A CSV file as rows of texts, read from the disk a piece at a time (or
// from bytes held in memory).
class CsvSource : public RowSource {
public:
    // Throws AppError when the file cannot be read or is not text.
    explicit CsvSource(const QString& path);
    CsvSource(const QByteArray& bytes, const QString& name);
    ~CsvSource() override;

    CsvEncoding encoding() const { return m_feed->encoding(); }
    // The first lines, for guessing the separator.
    const QString& opening() const { return m_opening; }
    QChar separator() const { return m_separator; }
    // Reads the header again with this separator.
    void setSeparator(QChar separator);

    const QStringList& header() const override { return m_header; }
    int headerLine() const override { return m_headerLine; }
    UserText headerRefusal() const override { return m_headerRefusal; }
    void restart() override;
    bool next(SourceRow& row) override;
    int permille() const override { return m_feed->permille(); }
    bool typed() const override { return false; }
    std::optional<QChar> decimalHint() const override;

private:
    void start(const QString& path);

    std::unique_ptr<QIODevice> m_device;
    std::unique_ptr<CsvTextFeed> m_feed;
    std::unique_ptr<CsvParser> m_parser;
    QString m_opening;
    QChar m_separator = u',';
    QStringList m_header;
    int m_headerLine = 0;
    UserText m_headerRefusal;
};

}
