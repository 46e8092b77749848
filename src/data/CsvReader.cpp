/*
 * Turns the bytes of a CSV file into rows of texts while holding only part of the file.
 * CsvTextFeed reads the device through once to settle the encoding, then hands out decoded pieces;
 * CsvParser appends them to its own text and cuts records from it; CsvSource joins the two behind
 * RowSource. Feed and parser work on one device position, so going back to the start takes a
 * restarted feed and a new parser, in that order. A record that cannot be read comes back as a
 * refusal and reading goes on, while a device that cannot be read or holds no text throws.
 */
#include "data/CsvReader.h"

#include "core/Errors.h"
#include "core/RegularFile.h"
#include "core/TextDecoding.h"
#include "data/CsvFormat.h"

#include <QBuffer>
#include <QFile>
#include <array>

namespace data {

namespace {

constexpr qint64 kPieceBytes = 256 * 1024;
// Serves twice: as the text gathered for guessing the separator, and as the consumed text a parser
// lets pile up before dropping it.
constexpr qsizetype kOpeningChars = 64 * 1024;

AppError notText(const QString& path)
{
    return AppError(UserText("[CSV_NON_TESTO]", "%1 is not a text file and cannot be imported", {path}));
}

// Binary files decode too, as Windows-1252: what gives them away is their
// control characters, which text has only as tabs and line ends.
qsizetype controlsIn(QStringView text)
{
    qsizetype controls = 0;
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 0x7F)
            ++controls;
    return controls;
}

}

QString encodingName(CsvEncoding encoding)
{
    switch (encoding) {
    case CsvEncoding::Utf16LE:
    case CsvEncoding::Utf16BE: return QStringLiteral("UTF-16");
    case CsvEncoding::Windows1252: return QStringLiteral("Windows-1252");
    case CsvEncoding::Utf8: break;
    }
    return QStringLiteral("UTF-8");
}

// Decodes everything once and throws the text away, keeping only the encoding and the counts that
// tell text from binary. A mark of FF FE or FE FF settles UTF-16; otherwise UTF-8 is tried, and
// Windows-1252 taken if it fails.
CsvTextFeed::CsvTextFeed(QIODevice& device, const QString& path) : m_device(device)
{
    if (!m_device.seek(0))
        throw cannotOpenFile(path);
    // Peeking leaves the position at 0, so without a UTF-16 mark the first two bytes are still
    // decoded below.
    const QByteArray head = m_device.peek(2);
    const bool utf16 = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
    m_encoding = !utf16 ? CsvEncoding::Utf8 : head.startsWith("\xFF\xFE") ? CsvEncoding::Utf16LE : CsvEncoding::Utf16BE;
    // Once through, to know the encoding before the first record is read.
    QStringDecoder decoder(
        utf16 ? (m_encoding == CsvEncoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
              : QStringDecoder::Utf8);
    if (utf16)
        m_device.read(2);
    qsizetype chars = 0, controls = 0, byteControls = 0;
    bool nul = false;
    while (!m_device.atEnd()) {
        const QByteArray piece = m_device.read(kPieceBytes);
        // A failed read gives nothing although the end is not reached; without this the loop would
        // not stop. The file's error is looked at after the loop.
        if (piece.isEmpty())
            break;
        // Whether the bytes are UTF-8 is known only at the end, so controls are counted on the raw
        // bytes, one character each. Both candidate encodings keep the ASCII controls as single
        // bytes, so the count holds for either.
        if (!utf16) {
            nul = nul || piece.contains('\0');
            byteControls += controlsIn(QString::fromLatin1(piece));
        }
        const QString text = decoder.decode(piece);
        chars += text.size();
        if (utf16)
            controls += controlsIn(text);
    }
    // A buffer in memory is no QFileDevice and passes over this check.
    if (const auto* file = qobject_cast<QFileDevice*>(&m_device); file && file->error() != QFileDevice::NoError)
        throw cannotOpenFile(path);
    // One control character in a thousand is tolerated, by whole division: 5000 characters allow
    // 5, fewer than 1000 allow none.
    if (utf16) {
        if (decoder.hasError() || controls > chars / 1000)
            throw notText(path);
    } else {
        // A single zero byte is enough to refuse here, since text in UTF-8 or Windows-1252 has
        // none, while UTF-16 is full of them.
        if (nul)
            throw notText(path);
        if (decoder.hasError())
            m_encoding = CsvEncoding::Windows1252;
        if (byteControls > m_device.size() / 1000)
            throw notText(path);
    }
    restart();
}

// Makes a new decoder each time, as a used one may still hold half a character from where reading
// stopped.
void CsvTextFeed::restart()
{
    m_device.seek(0);
    switch (m_encoding) {
    case CsvEncoding::Utf16LE:
    case CsvEncoding::Utf16BE:
        m_device.read(2);
        m_decoder = std::make_unique<QStringDecoder>(m_encoding == CsvEncoding::Utf16LE ? QStringDecoder::Utf16LE
                                                                                        : QStringDecoder::Utf16BE);
        break;
    case CsvEncoding::Utf8:
        // A byte-order mark of UTF-8 is dropped by the decoder.
        m_decoder = std::make_unique<QStringDecoder>(QStringDecoder::Utf8);
        break;
    // No decoder at all is the sign by which more() turns to decodeWindows1252.
    case CsvEncoding::Windows1252: m_decoder.reset(); break;
    }
}

// A piece may end inside a character: the decoder keeps the odd bytes for the next call, and
// Windows-1252 has one byte per character, so any cut suits it.
bool CsvTextFeed::more(QString& text)
{
    const QByteArray piece = m_device.read(kPieceBytes);
    if (piece.isEmpty())
        return false;
    text += m_decoder ? m_decoder->decode(piece) : decodeWindows1252(piece);
    return true;
}

// Measures the bytes taken from the device, which run ahead of the records handed out by what the
// parser still holds. 262144 bytes of 1048576 give 250; an empty device counts as done.
int CsvTextFeed::permille() const
{
    const qint64 size = m_device.size();
    return size <= 0 ? 1000 : int(m_device.pos() * 1000 / size);
}

// For "a;b;c" followed by "1,5;2;3" the semicolon counts 2 and 2 and wins; the comma counts 0 and
// 1 and is out, being absent from the first line. With no candidate on the first line the answer
// is the comma.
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
        // A doubled quote inside a quoted field flips this twice, which leaves it as it was.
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
    // The last line may lack a line break. After a final break all counts are 0, and adding them
    // would invent an empty line.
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
        // Strict comparisons let the earlier candidate keep a full tie: "a,b;c" alone gives the
        // comma.
        if (steady > bestSteady || (steady == bestSteady && counts[k].first() > bestCount)) {
            best = k;
            bestSteady = steady;
            bestCount = counts[k].first();
        }
    }
    return QChar(candidates[best]);
}

CsvParser::CsvParser(const QString& text, QChar separator) : m_text(text), m_separator(separator) {}

CsvParser::CsvParser(CsvTextFeed& feed, QChar separator) : m_feed(&feed), m_separator(separator) {}

// Forgetting the feed once it runs dry is what tells next() that the text is complete.
bool CsvParser::refill()
{
    if (!m_feed)
        return false;
    if (!m_feed->more(m_text)) {
        m_feed = nullptr;
        return false;
    }
    return true;
}

// Looks for the line break whatever quotes surround it, since the quotes of a refused record
// cannot be relied on. The line may go on beyond the text held, hence the refills.
void CsvParser::resumeAfterLine(qsizetype start, int line)
{
    m_pos = start;
    m_line = line;
    qsizetype end;
    while ((end = m_text.indexOf(u'\n', m_pos)) < 0 && refill()) {
    }
    m_pos = end < 0 ? m_text.size() : end + 1;
    ++m_line;
}

// Surplus fields are allowed when blank: with a header of 3, "a,b,c,," fits, while "a,b" and
// "a,b,c,d" do not. An expected count of 0 means none is known yet and fits everything.
bool CsvParser::fieldsFit(const QStringList& fields) const
{
    if (m_expected <= 0 || fields.size() == m_expected)
        return true;
    if (fields.size() < m_expected)
        return false;
    for (qsizetype i = m_expected; i < fields.size(); ++i)
        if (!fields.at(i).trimmed().isEmpty())
            return false;
    return true;
}

bool CsvParser::next(CsvRecord& record)
{
    // Blank lines carry no record.
    while (true) {
        if (m_pos >= m_text.size() && !refill())
            return false;
        const QChar c = m_text.at(m_pos);
        // A carriage return is passed over uncounted, so a CR LF pair adds one line.
        if (c == u'\n')
            ++m_line;
        else if (c != u'\r')
            break;
        ++m_pos;
    }
    // What has been read is let go, so a file is never held whole.
    if (m_feed && m_pos > kOpeningChars) {
        m_text.remove(0, m_pos);
        m_pos = 0;
    }
    // Taken after the trimming above, which shifts the positions.
    const qsizetype start = m_pos;
    const int line = m_line;
    // A record cut off by the end of the held text is parsed again from its start once more text
    // is there. When the feed is dry, the next pass runs with atEnd set, which never asks for
    // more, so the loop ends.
    while (parse(record, m_feed == nullptr) == Outcome::NeedMore) {
        m_pos = start;
        m_line = line;
        refill();
    }
    return true;
}

// Reads one record from m_pos and leaves m_pos behind its line end. On NeedMore the position, the
// line and the record are half-done, and the caller has to put the first two back.
CsvParser::Outcome CsvParser::parse(CsvRecord& record, bool atEnd)
{
    const qsizetype start = m_pos;
    const int line = m_line;
    record = CsvRecord();
    record.line = line;
    // A refused record is still an outcome of its own, so the caller sees the reason in its place
    // among the rows.
    const auto refuse = [&](UserText reason) {
        record.fields.clear();
        record.refusal = std::move(reason);
        resumeAfterLine(start, line);
        return Outcome::Record;
    };
    const auto unclosed = [] {
        return UserText("[CSV_VIRGOLETTE_APERTE]", "a quotation mark opened here is never closed");
    };
    const qsizetype size = m_text.size();
    // Pointer and size stay good because nothing here adds text except refuse(), after which
    // parse() returns at once.
    const QChar* data = m_text.constData();
    QString field;
    bool quoted = false, wasQuoted = false, spansLines = false;
    // Only a field that was quoted can lose a guarding apostrophe; an unquoted one keeps it as
    // text.
    const auto endField = [&] {
        record.fields << (wasQuoted ? csvGuardRemoved(field) : field);
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        if (spansLines && !fieldsFit(record.fields))
            return refuse(unclosed());
        return Outcome::Record;
    };
    while (true) {
        // Tested before the end of the text, so an open quote stops after 1048576 characters
        // instead of drawing in the rest of the file.
        if (m_pos - start > kMaxRecordChars)
            return refuse(UserText("[CSV_RIGA_LUNGA]", "the line is longer than %1 characters",
                                   {QString::number(kMaxRecordChars)}));
        if (m_pos >= size) {
            if (!atEnd)
                return Outcome::NeedMore;
            if (quoted)
                return refuse(unclosed());
            return endRecord();
        }
        const QChar c = data[m_pos];
        if (quoted) {
            if (c != u'"') {
                if (c == u'\n') {
                    ++m_line;
                    spansLines = true;
                }
                field += c;
                ++m_pos;
                continue;
            }
            if (m_pos + 1 >= size && !atEnd)
                return Outcome::NeedMore; // what follows the quote decides
            if (m_pos + 1 < size && data[m_pos + 1] == u'"') {
                field += u'"';
                m_pos += 2;
                continue;
            }
            quoted = false;
            ++m_pos;
            // Even a blank between the closing quote and the separator is refused.
            if (m_pos < size && data[m_pos] != m_separator && data[m_pos] != u'\n' && data[m_pos] != u'\r')
                return refuse(spansLines ? unclosed()
                                         : UserText("[CSV_TEXT_DOPO_VIRGOLETTE]",
                                                    "text follows the closing quotation mark of a field"));
            continue;
        }
        // A quote opens a field only as its first character; in 6" pipe it is ordinary text.
        if (c == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            ++m_pos;
        } else if (c == m_separator) {
            endField();
            ++m_pos;
        } else if (c == u'\n' || c == u'\r') {
            // The line feed of a CR LF pair may be in the next piece; ending the record here would
            // have it counted as another line.
            if (c == u'\r' && m_pos + 1 >= size && !atEnd)
                return Outcome::NeedMore;
            if (c == u'\r' && m_pos + 1 < size && data[m_pos + 1] == u'\n')
                ++m_pos;
            ++m_pos;
            ++m_line;
            return endRecord();
        } else {
            field += c;
            ++m_pos;
        }
    }
}

CsvSource::CsvSource(const QString& path)
{
    auto file = std::make_unique<QFile>();
    RegularFile::openOrThrow(*file, path);
    m_device = std::move(file);
    start(path);
}

CsvSource::CsvSource(const QByteArray& bytes, const QString& name)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_device = std::move(buffer);
    start(name);
}

CsvSource::~CsvSource() = default;

// The first piece usually overshoots kOpeningChars, as pieces are added whole. Gathering them
// moves the device, so restart() has to follow before rows are read.
void CsvSource::start(const QString& path)
{
    m_feed = std::make_unique<CsvTextFeed>(*m_device, path);
    while (m_opening.size() < kOpeningChars && m_feed->more(m_opening)) {
    }
    m_separator = guessCsvSeparator(m_opening);
    restart();
}

void CsvSource::setSeparator(QChar separator)
{
    m_separator = separator;
    restart();
}

// The feed goes back first, because the new parser reads the header from it straight away. The
// header's own count is set only afterwards; a refused header has no fields, which leaves the
// count at 0 and later records unmeasured.
void CsvSource::restart()
{
    m_feed->restart();
    m_parser = std::make_unique<CsvParser>(*m_feed, m_separator);
    m_header.clear();
    m_headerLine = 0;
    m_headerRefusal = UserText();
    // A first line that cannot be read is said, never replaced by the next.
    CsvRecord record;
    if (m_parser->next(record)) {
        m_headerLine = record.line;
        m_headerRefusal = record.refusal;
        m_header = record.fields;
        m_parser->expectFields(m_header.size());
    }
}

// A tab or a vertical bar says nothing about the decimal sign.
std::optional<QChar> CsvSource::decimalHint() const
{
    if (m_separator == u';')
        return u',';
    if (m_separator == u',')
        return u'.'; // a decimal comma would have to be quoted in every number
    return std::nullopt;
}

// True for a refused record too, which arrives with its reason and no cells; false means the end
// only.
bool CsvSource::next(SourceRow& row)
{
    CsvRecord record;
    if (!m_parser->next(record))
        return false;
    row.line = record.line;
    row.refusal = record.refusal;
    row.cells.clear();
    row.cells.reserve(record.fields.size());
    for (QString& field : record.fields)
        row.cells << QVariant(std::move(field));
    return true;
}

}
