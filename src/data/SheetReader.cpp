/*
 * Reads the first sheet of a workbook one row at a time, through an XML stream reader over a
 * member of the zip. SheetSource picks OdsRows or XlsxRows by which member the zip contains, then
 * passes each call on to it. Both share Member, and their open must succeed before next, which
 * uses the reader without checking it. The constructor calls restart, which opens the sheet and
 * takes its first filled row as the header, so next starts with the row after it. For .xlsx, the
 * shared strings and date styles are loaded before the first row, because cells refer to them by
 * index.
 */
#include "data/SheetReader.h"

#include "core/Errors.h"
#include "core/RegularFile.h"
#include "data/ZipArchive.h"
#include "db/DateValue.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QVector>
#include <QXmlStreamReader>

#include <cmath>

namespace data {

namespace {

// Widest row that OdsRows::readRow builds; cells past it are dropped. It keeps one empty cell
// repeated to the sheet's edge from growing into thousands of values.
constexpr qsizetype kMaxColumns = 1024;

AppError notASheet(const QString& path)
{
    return AppError(UserText("[FOGLIO_NON_LEGGIBILE]", "%1 is not an .xlsx or .ods workbook that can be read", {path}));
}

// One member of the workbook's zip, open for reading with an XML reader on it.
struct Member {
    // The order of these fields matters: they are destroyed from last to first, so the reader goes
    // before the device it points to, and the device before its archive.
    std::unique_ptr<zip::Archive> archive;
    std::unique_ptr<QIODevice> file;
    std::unique_ptr<QXmlStreamReader> xml;

    bool open(const QString& path, const QString& name)
    {
        // Released from the reader back to the archive, as the reader keeps a bare pointer to the
        // device. If the member is missing, xml stays null and must not be used.
        xml.reset();
        file.reset();
        archive = std::make_unique<zip::Archive>(path);
        file = archive->member(name);
        if (!file)
            return false;
        xml = std::make_unique<QXmlStreamReader>(file.get());
        return true;
    }
    int permille() const
    {
        // Measured by how far the device has been read: position 500 of 2000 gives 250. With no
        // open member or no known size it reports 1000, which also avoids dividing by zero.
        const qint64 size = file ? file->size() : 0;
        return size <= 0 ? 1000 : int(std::min<qint64>(1000, file->pos() * 1000 / size));
    }
};

// "B12" → column 1 (from 0).
int columnOf(QStringView reference)
{
    // Counts in base 26 with A as 1, since the letters have no zero: "AA7" goes 1, then 27, and
    // returns 26. A reference without leading capitals returns -1, which the caller raises to 0.
    int column = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return column - 1;
}

bool isEmpty(const QVariant& cell)
{
    // Zero and false count as values, so a row holding just a 0 is still handed out.
    return !cell.isValid() || (cell.typeId() == QMetaType::QString && cell.toString().isEmpty());
}

// A spreadsheet's serial day as a date, with its time when it has one.
QVariant serialDay(double serial)
{
    // 45000.75 splits into day 45000, which is 15 March 2023, and 0.75 of a day, 64800000 ms or
    // 18:00. Rounding down keeps the fraction from being negative for serials below zero too.
    const double whole = std::floor(serial);
    // Counting from 30 December 1899 makes serial 61 fall on 1 March 1900, as spreadsheets that
    // count a 29 February 1900 have it.
    const QDate day = QDate(1899, 12, 30).addDays(qint64(whole));
    const qint64 ms = std::llround((serial - whole) * 86400000.0);
    if (ms == 0)
        return day;
    // A fraction just under a whole day can round to 86400000 ms, which is no valid time of day;
    // it is held to the last millisecond of the same day.
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(ms, 86399999))));
}

// The text of the element the reader stands on, its paragraphs joined by
// line breaks; blanks, tabs and breaks spelt as elements kept (OpenDocument).
QString odfText(QXmlStreamReader& xml)
{
    QString text;
    // Depth starts at 1 for the element the reader already stands on, so the loop ends exactly on
    // its end tag. readRow relies on that to go on with the next cell.
    int depth = 1, paragraphs = 0;
    bool inParagraph = false;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = xml.name();
            if (name == QLatin1String("annotation")) {
                // A cell's note is not part of its text. The skip also consumes the note's end
                // tag, so the depth added above has to be taken back here.
                xml.skipCurrentElement();
                --depth;
            } else if (name == QLatin1String("p") || name == QLatin1String("h")) {
                if (paragraphs++ > 0)
                    text += u'\n';
                inParagraph = true;
            } else if (name == QLatin1String("s")) {
                // Without a count the conversion gives 0, which stands for a single blank.
                const int count = xml.attributes().value(QLatin1String("text:c")).toInt();
                text += QString(std::max(1, count), u' ');
            } else if (name == QLatin1String("tab"))
                text += u'\t';
            else if (name == QLatin1String("line-break"))
                text += u'\n';
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (xml.name() == QLatin1String("p") || xml.name() == QLatin1String("h"))
                inParagraph = false;
            break;
        case QXmlStreamReader::Characters:
            // Characters between paragraphs are just the file's own indentation and are left out.
            if (inParagraph)
                text += xml.text();
            break;
        default: break;
        }
    }
    return text;
}

}

// Public and nested so that the two readers below can derive from it while the header merely
// declares it. Calling open again goes back to the first row; next may be called only after open
// has returned true.
class SheetSource::Rows {
public:
    virtual ~Rows() = default;
    // Opens the sheet at its first row; false when it is not this kind's.
    virtual bool open(const QString& path) = 0;
    // The next row with a value: its number and cells; false at the end.
    virtual bool next(int& line, QVariantList& cells) = 0;
    virtual int permille() const = 0;
};

namespace {

// Streams content.xml, where equal neighbouring rows are stored once with a repeat count. Such a
// row is parsed once into m_cells and handed out m_pending times; a blank one just advances the
// line number.
class OdsRows : public SheetSource::Rows {
public:
    bool open(const QString& path) override
    {
        m_line = 0;
        // Copies left over from an earlier pass must not be handed out after a restart.
        m_pending = 0;
        if (!m_content.open(path, QStringLiteral("content.xml")))
            return false;
        QXmlStreamReader& xml = *m_content.xml;
        // Stops inside the first table, whose end tag is what makes next return false before a
        // second sheet.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("table"))
                return true;
        return false;
    }

    bool next(int& line, QVariantList& cells) override
    {
        QXmlStreamReader& xml = *m_content.xml;
        while (true) {
            if (m_pending > 0) {
                --m_pending;
                line = ++m_line;
                cells = m_cells;
                return true;
            }
            // The rows of the first table, also inside row groups.
            QXmlStreamReader::TokenType token;
            // Goes token by token instead of from child to child, because rows may lie deeper than
            // directly under the table.
            do {
                token = xml.readNext();
                if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("table"))
                    return false;
            } while (!xml.atEnd()
                     && !(token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("table-row")));
            if (xml.atEnd())
                return false;
            const int repeated = std::max(1,
                                          xml.attributes().value(QLatin1String("table:number-rows-repeated")).toInt());
            readRow(xml);
            if (m_cells.isEmpty()) {
                m_line += repeated;
                continue;
            }
            // The loop's next turn hands out the first of these copies.
            m_pending = repeated;
        }
    }

    int permille() const override { return m_content.permille(); }

private:
    void readRow(QXmlStreamReader& xml)
    {
        m_cells.clear();
        while (xml.readNextStartElement()) {
            // Cells hidden under a merged one are kept as columns, or the cells after them would
            // shift left.
            if (xml.name() != QLatin1String("table-cell") && xml.name() != QLatin1String("covered-table-cell")) {
                xml.skipCurrentElement();
                continue;
            }
            // A copy, because odfText moves the reader on; type is a view into it.
            const QXmlStreamAttributes a = xml.attributes();
            const int repeated = std::max(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            const QStringView type = a.value(QLatin1String("office:value-type"));
            QVariant value;
            if (type == QLatin1String("float") || type == QLatin1String("percentage")
                || type == QLatin1String("currency"))
                value = a.value(QLatin1String("office:value")).toDouble();
            else if (type == QLatin1String("boolean"))
                value = a.value(QLatin1String("office:boolean-value")) == QLatin1String("true");
            else if (type == QLatin1String("date")) {
                // Ten characters, as in "2024-05-01", are a date alone. A longer value has a time
                // and is cut to 19 characters, "2024-05-01T08:30:00", dropping fractions of a
                // second.
                const QString at = a.value(QLatin1String("office:date-value")).toString();
                if (at.size() <= 10)
                    value = QDate::fromString(at, Qt::ISODate);
                else
                    value = QDateTime::fromString(at.left(19), Qt::ISODate);
            }
            // Read even when the value is already known, since this is what takes the reader to
            // the end of the cell. Types not handled above, such as a time, fall back to the text
            // shown.
            const QString text = odfText(xml);
            if (!value.isValid() && !text.isEmpty())
                value = text;
            // Empty cells repeated to the sheet's edge end the row.
            for (int i = 0; i < repeated && m_cells.size() < kMaxColumns; ++i)
                m_cells << value;
        }
        // Leaves the row ending at its last filled cell, so rows differ in length and a blank row
        // becomes an empty list, which next tests for.
        while (!m_cells.isEmpty() && isEmpty(m_cells.last()))
            m_cells.removeLast();
    }

    Member m_content;
    QVariantList m_cells;
    // m_line is the number of the last row passed, from 1; m_pending is how many copies of m_cells
    // are still to be handed out.
    int m_line = 0, m_pending = 0;
};

// Streams the sheet's own member, while the strings and styles its cells point to are held in
// memory and kept when the sheet is opened again.
class XlsxRows : public SheetSource::Rows {
public:
    bool open(const QString& path) override
    {
        m_line = 0;
        // An empty path means the workbook has not been read yet. A restart skips this step, which
        // would otherwise append the strings and styles a second time.
        if (m_sheetPath.isEmpty() && !readWorkbook(path))
            return false;
        if (!m_sheet.open(path, m_sheetPath))
            return false;
        QXmlStreamReader& xml = *m_sheet.xml;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheetData"))
                return true;
        return false;
    }

    bool next(int& line, QVariantList& cells) override
    {
        QXmlStreamReader& xml = *m_sheet.xml;
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("row")) {
                xml.skipCurrentElement();
                continue;
            }
            const int number = xml.attributes().value(QLatin1String("r")).toInt();
            // A row may leave out its number and then follows the one before: after row 5 it is
            // row 6.
            m_line = number > 0 ? number : m_line + 1;
            cells.clear();
            int column = 0;
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("c")) {
                    xml.skipCurrentElement();
                    continue;
                }
                const QXmlStreamAttributes a = xml.attributes();
                // Empty cells may be missing from the file, so the reference gives the column:
                // "D2" right after "A2" sets 3, and the loop below fills B and C with empty
                // values. A cell without a reference follows its neighbour.
                if (const QStringView reference = a.value(QLatin1String("r")); !reference.isEmpty())
                    column = std::max(0, columnOf(reference));
                const QVariant value = cell(xml, a);
                while (cells.size() < column)
                    cells << QVariant();
                cells << value;
                ++column;
            }
            // Cells that carry a style but no value are cut from the end; a row left with none is
            // passed over.
            while (!cells.isEmpty() && isEmpty(cells.last()))
                cells.removeLast();
            if (cells.isEmpty())
                continue;
            line = m_line;
            return true;
        }
        return false;
    }

    int permille() const override { return m_sheet.permille(); }

private:
    QVariant cell(QXmlStreamReader& xml, const QXmlStreamAttributes& a)
    {
        const QStringView type = a.value(QLatin1String("t"));
        const int style = a.value(QLatin1String("s")).toInt();
        QString value, inlineText;
        // The children are read before the type is looked at, which brings the reader to the
        // cell's end on every path. A formula is skipped and its stored result in "v" is used.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v"))
                value = xml.readElementText();
            else if (xml.name() == QLatin1String("is"))
                inlineText = runText(xml);
            else
                xml.skipCurrentElement();
        }
        // The value is an index into the shared strings; one past the end gives an empty text.
        if (type == QLatin1String("s"))
            return m_strings.value(value.toInt());
        if (type == QLatin1String("inlineStr"))
            return inlineText;
        if (type == QLatin1String("str"))
            return value;
        if (type == QLatin1String("b"))
            return value.trimmed() == QLatin1String("1");
        // Error results such as a division by zero count as empty cells.
        if (type == QLatin1String("e") || value.isEmpty())
            return {};
        if (type == QLatin1String("d"))
            return value.size() <= 10 ? QVariant(QDate::fromString(value, Qt::ISODate))
                                      : QVariant(QDateTime::fromString(value.left(19), Qt::ISODate));
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return value;
        // A style outside the list reads as no date. Workbooks counting from 1904 are shifted by
        // the 1462 days between 30 December 1899 and 1 January 1904, so their serial 0 becomes
        // that January day.
        if (m_dateStyles.value(style))
            return serialDay(number + (m_date1904 ? 1462 : 0));
        return number;
    }

    // The text of a shared or inline string: its runs, phonetic guides left out.
    static QString runText(QXmlStreamReader& xml)
    {
        QString text;
        // Works as in odfText: depth reaches 0 on the string's own end tag. readElementText
        // consumes the end tag of "t", hence the extra decrement there. Runs "Ro" and "ma" give
        // "Roma".
        int depth = 1;
        bool phonetic = false;
        while (depth > 0 && !xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (xml.name() == QLatin1String("rPh"))
                    phonetic = true;
                else if (xml.name() == QLatin1String("t") && !phonetic)
                    text += xml.readElementText(), --depth;
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
                if (xml.name() == QLatin1String("rPh"))
                    phonetic = false;
            }
        }
        return text;
    }

    static bool isDateFormat(int id, const QString& code)
    {
        // Built-in formats can be used by number alone, without a code in the file, so these are
        // decided before the code is looked at.
        if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
            return true;
        if (code.isEmpty())
            return false;
        // Letters of a date or time outside quoted text, escapes and [colour].
        bool quoted = false;
        // "yyyy-mm-dd" is a date at its first letter, while "[Red]0.00" is not, as its "d" lies in
        // brackets. A backslash or underscore makes the loop step over the character after it.
        int bracket = 0;
        for (qsizetype i = 0; i < code.size(); ++i) {
            const QChar c = code.at(i);
            if (c == u'"')
                quoted = !quoted;
            else if (quoted)
                continue;
            else if (c == u'\\' || c == u'_')
                ++i;
            else if (c == u'[')
                ++bracket;
            else if (c == u']')
                --bracket;
            else if (bracket == 0 && QStringLiteral("dmyhsDMYHS").contains(c))
                return true;
        }
        return false;
    }

    bool readWorkbook(const QString& path)
    {
        Member workbook;
        if (!workbook.open(path, QStringLiteral("xl/workbook.xml")))
            return false;
        // The id of the first sheet listed, which need not be the one stored as sheet1.xml; the
        // relations below turn it into a path.
        QString sheetId;
        while (!workbook.xml->atEnd()) {
            if (workbook.xml->readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = workbook.xml->attributes();
            if (workbook.xml->name() == QLatin1String("workbookPr"))
                m_date1904 = a.value(QLatin1String("date1904")) == QLatin1String("1")
                             || a.value(QLatin1String("date1904")) == QLatin1String("true");
            else if (workbook.xml->name() == QLatin1String("sheet") && sheetId.isEmpty())
                for (const QXmlStreamAttribute& attribute : a)
                    if (attribute.name() == QLatin1String("id"))
                        sheetId = attribute.value().toString();
        }
        // Stays in use when the relations are missing or do not list the id.
        m_sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
        Member relations;
        if (relations.open(path, QStringLiteral("xl/_rels/workbook.xml.rels")))
            while (!relations.xml->atEnd())
                if (relations.xml->readNext() == QXmlStreamReader::StartElement
                    && relations.xml->attributes().value(QLatin1String("Id")) == sheetId) {
                    // A target from the zip's root loses its slash; others are relative to xl, so
                    // "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
                    const QString target = relations.xml->attributes().value(QLatin1String("Target")).toString();
                    m_sheetPath = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                }
        // Each "si" adds one entry, even an empty one, to keep the indexes in step. A workbook
        // without this member leaves the list empty.
        Member strings;
        if (strings.open(path, QStringLiteral("xl/sharedStrings.xml")))
            while (!strings.xml->atEnd())
                if (strings.xml->readNext() == QXmlStreamReader::StartElement
                    && strings.xml->name() == QLatin1String("si"))
                    m_strings << runText(*strings.xml);
        Member styles;
        if (styles.open(path, QStringLiteral("xl/styles.xml"))) {
            QHash<int, QString> codes;
            // "xf" elements also occur in other lists of the styles, and counting those would
            // shift the indexes that cells use.
            bool inCellFormats = false;
            while (!styles.xml->atEnd()) {
                const auto token = styles.xml->readNext();
                const QStringView name = styles.xml->name();
                if (token == QXmlStreamReader::EndElement && name == QLatin1String("cellXfs"))
                    inCellFormats = false;
                if (token != QXmlStreamReader::StartElement)
                    continue;
                const QXmlStreamAttributes a = styles.xml->attributes();
                if (name == QLatin1String("numFmt"))
                    codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                 a.value(QLatin1String("formatCode")).toString());
                else if (name == QLatin1String("cellXfs"))
                    inCellFormats = true;
                else if (name == QLatin1String("xf") && inCellFormats) {
                    const int id = a.value(QLatin1String("numFmtId")).toInt();
                    // Looks up a code gathered earlier in the same pass, as the number formats
                    // precede the cell formats in the file.
                    m_dateStyles << isDateFormat(id, codes.value(id));
                }
            }
        }
        return true;
    }

    Member m_sheet;
    QString m_sheetPath;
    QStringList m_strings;
    // One entry per cell format, indexed by a cell's "s" attribute: whether it shows a date.
    QVector<bool> m_dateStyles;
    bool m_date1904 = false;
    int m_line = 0;
};

QString headerText(const QVariant& cell)
{
    if (cell.typeId() == QMetaType::Double) {
        const double v = cell.toDouble();
        // Whole numbers go through an integer because the plain conversion keeps six digits:
        // 1234567 would become "1.23457e+06". The limit keeps the value well inside what qint64
        // holds.
        return v == std::floor(v) && std::abs(v) < 1e15 ? QString::number(qint64(v)) : QString::number(v);
    }
    return cell.toString().trimmed();
}

}

SheetSource::SheetSource(const QString& path) : m_path(path)
{
    {
        // The inner block closes this file again before the archive opens the same path.
        QFile file;
        RegularFile::openOrThrow(file, path);
    }
    // Used just to tell the kind; the chosen reader opens an archive of its own.
    const zip::Archive zip(path);
    if (zip.contains(QStringLiteral("content.xml")))
        m_rows = std::make_unique<OdsRows>();
    else if (zip.contains(QStringLiteral("xl/workbook.xml")))
        m_rows = std::make_unique<XlsxRows>();
    else
        throw notASheet(path);
    restart();
}

// Defined here because destroying m_rows needs the full Rows class, which the header does not
// have.
SheetSource::~SheetSource() = default;

void SheetSource::restart()
{
    // Opening anew is the way back, as the XML stream only runs forward.
    if (!m_rows->open(m_path))
        throw notASheet(m_path);
    m_header.clear();
    QVariantList cells;
    // The header is the first row with a value, whatever its number. On a sheet with no such row
    // the header stays empty and next finds nothing.
    if (m_rows->next(m_headerLine, cells))
        for (const QVariant& cell : std::as_const(cells))
            m_header << headerText(cell);
}

bool SheetSource::next(SourceRow& row)
{
    // Clears what an earlier row may have left when the caller reuses the same object.
    row.refusal = UserText();
    return m_rows->next(row.line, row.cells);
}

int SheetSource::permille() const { return m_rows->permille(); }

}
