#include "data/CsvReader.h"

#include "core/Errors.h"
#include "core/TextDecoding.h"

#include <QFile>
#include <QStringDecoder>
#include <array>

namespace data {

namespace {

// Binary files decode too, as Windows-1252: what gives them away is their
// control characters, which text has only as tabs and line ends.
bool looksLikeText(const QString& text)
{
    qsizetype controls = 0;
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 0x7F)
            ++controls;
    return controls <= text.size() / 1000;
}

CsvText checkedText(CsvText decoded, const QString& path)
{
    if (!looksLikeText(decoded.text))
        throw AppError(UserText("[CSV_NON_TESTO]", "%1 is not a text file and cannot be imported", {path}));
    return decoded;
}

}

CsvText decodeCsvText(const QByteArray& bytes, const QString& path)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        QString text = utf16.decode(QByteArrayView(bytes).sliced(2));
        if (!utf16.hasError() && !text.contains(QChar(0)))
            return checkedText({text, QStringLiteral("UTF-16")}, path);
    } else if (!bytes.contains('\0')) {
        // A byte-order mark of UTF-8 is dropped by the decoder.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return checkedText({text, QStringLiteral("UTF-8")}, path);
        return checkedText({decodeWindows1252(bytes), QStringLiteral("Windows-1252")}, path);
    }
    throw AppError(UserText("[CSV_NON_TESTO]", "%1 is not a text file and cannot be imported", {path}));
}

CsvText readCsvText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpenFile(path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw cannotOpenFile(path);
    return decodeCsvText(bytes, path);
}

QChar guessCsvSeparator(const QString& text)
{
    constexpr std::array<char16_t, 4> candidates = {u',', u';', u'\t', u'|'};
    constexpr int kLines = 20;
    // Per candidate, its count on each of the first lines.
    std::array<QVector<int>, 4> counts;
    std::array<int, 4> current{};
    bool quoted = false;
    int lines = 0;
    for (qsizetype i = 0; i < text.size() && lines < kLines; ++i) {
        const QChar c = text.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'\n') {
            for (size_t k = 0; k < candidates.size(); ++k)
                counts[k] << current[k];
            current.fill(0);
            ++lines;
        } else if (!quoted)
            for (size_t k = 0; k < candidates.size(); ++k)
                if (c == candidates[k])
                    ++current[k];
    }
    if (lines < kLines && std::any_of(current.begin(), current.end(), [](int n) { return n > 0; }))
        for (size_t k = 0; k < candidates.size(); ++k)
            counts[k] << current[k];
    // The best: present on the first line, and on as many lines as possible
    // just as often as there; then the more frequent.
    size_t best = 0;
    int bestSteady = -1, bestCount = -1;
    for (size_t k = 0; k < candidates.size(); ++k) {
        if (counts[k].isEmpty() || counts[k].first() == 0)
            continue;
        const int steady = int(std::count(counts[k].begin(), counts[k].end(), counts[k].first()));
        if (steady > bestSteady || (steady == bestSteady && counts[k].first() > bestCount)) {
            best = k;
            bestSteady = steady;
            bestCount = counts[k].first();
        }
    }
    return QChar(candidates[best]);
}

CsvParser::CsvParser(const QString& text, QChar separator) : m_text(text), m_separator(separator) {}

int CsvParser::permille() const { return m_text.isEmpty() ? 1000 : int(m_pos * 1000 / m_text.size()); }

void CsvParser::skipToNextLine()
{
    const qsizetype end = m_text.indexOf(u'\n', m_pos);
    m_pos = end < 0 ? m_text.size() : end + 1;
    ++m_line;
}

bool CsvParser::next(CsvRecord& record)
{
    const qsizetype size = m_text.size();
    const QChar* data = m_text.constData();
    // Blank lines carry no record.
    while (m_pos < size && (data[m_pos] == u'\n' || data[m_pos] == u'\r')) {
        if (data[m_pos] == u'\n')
            ++m_line;
        ++m_pos;
    }
    if (m_pos >= size)
        return false;
    record = CsvRecord();
    record.line = m_line;
    const qsizetype start = m_pos;
    QString field;
    bool quoted = false, wasQuoted = false;
    while (true) {
        if (m_pos - start > kMaxRecordChars) {
            record.fields.clear();
            record.refusal = UserText("[CSV_RIGA_LUNGA]", "the line is longer than %1 characters",
                                      {QString::number(kMaxRecordChars)});
            // A quote left open would swallow the rest of the file: go on at the next line.
            skipToNextLine();
            return true;
        }
        if (m_pos >= size) {
            if (quoted) {
                record.fields.clear();
                record.refusal = UserText("[CSV_VIRGOLETTE_APERTE]", "a quotation mark opened here is never closed");
                // Read again from the line after the one the quote opened on.
                m_pos = start;
                m_line = record.line;
                skipToNextLine();
                return true;
            }
            record.fields << field;
            return true;
        }
        const QChar c = data[m_pos];
        if (quoted) {
            if (c == u'"') {
                if (m_pos + 1 < size && data[m_pos + 1] == u'"') {
                    field += u'"';
                    m_pos += 2;
                    continue;
                }
                quoted = false;
            } else {
                if (c == u'\n')
                    ++m_line;
                field += c;
            }
            ++m_pos;
            continue;
        }
        if (c == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            ++m_pos;
        } else if (c == m_separator) {
            record.fields << field;
            field.clear();
            wasQuoted = false;
            ++m_pos;
        } else if (c == u'\n' || c == u'\r') {
            record.fields << field;
            if (c == u'\r' && m_pos + 1 < size && data[m_pos + 1] == u'\n')
                ++m_pos;
            ++m_pos;
            ++m_line;
            return true;
        } else {
            field += c;
            ++m_pos;
        }
    }
}

CsvTable parseCsvTable(const QString& text, QChar separator)
{
    CsvTable table;
    CsvParser parser(text, separator);
    CsvRecord record;
    bool first = true;
    while (parser.next(record)) {
        if (first && record.refused()) {
            table.headerRefusal = record.refusal;
            table.headerLine = record.line;
            first = false;
        } else if (first) {
            table.header = record.fields;
            table.headerLine = record.line;
            first = false;
        } else
            table.rows.append(std::move(record));
    }
    return table;
}

}
