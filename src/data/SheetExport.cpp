/*
 * Writes the rows a table shows to an xlsx or ods spreadsheet with typed cells. eachRow turns the
 * header and then each record into Cells and hands them to a callback, so both formats share one
 * decision on what is text, number, date or yes/no. writeXlsx passes the cells to libxlsxwriter,
 * while writeOds builds the XML in memory and packs it into a zip. exportSheet chooses between
 * them and gives them a temporary path to write to; the final path serves them only to name the
 * file in an error.
 */
#include "data/SheetExport.h"

#include "core/Errors.h"
#include "core/SafeWrite.h"
#include "data/ZipArchive.h"
#include "db/DateValue.h"
#include "db/Table.h"

#include <QFileInfo>
#include <QXmlStreamWriter>
#include <xlsxwriter.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <locale.h>

namespace data {
namespace {

// What a cell of the sheet holds.
struct Cell {
    // Empty also stands for a null value, a column the table does not have, a zero date and a
    // number that is not finite.
    enum class Type { Empty, Text, Number, Date, Boolean } type = Type::Empty;
    QString text;
    double number = 0; // days since 30 December 1899 for a date
    bool yes = false;
    int decimals = -1; // for a number: fixed decimals, -1 up to two
    bool withTime = false;
};

// A column's display format as decimals: "0.00;;#" two, "#" and "0;;#"
// none, anything else as many as the value has.
int decimalsOf(const QString& displayFormat)
{
    // "0.00;;#" gives 2 and "0;;#" gives 0, while "0.0" matches neither test and gives -1.
    if (displayFormat.startsWith(QLatin1String("0.00")))
        return 2;
    if (displayFormat == QLatin1String("#") || displayFormat.startsWith(QLatin1String("0;")))
        return 0;
    return -1;
}

// Every row the table shows as cells, the headers first, passed to `row`.
void eachRow(db::Table& table, const QVector<CsvColumn>& columns,
             const std::function<void(int row, const QVector<Cell>& cells)>& row)
{
    // One vector serves every row, so a callback must use the cells before it returns and not keep
    // a reference to them. The header fills it to one cell per column, which the loop below counts
    // on.
    QVector<Cell> cells;
    for (const CsvColumn& c : columns)
        cells.append({Cell::Type::Text, c.header});
    // Row 0 is the header, by which the writers choose its bold style; record r goes out as row r
    // + 1.
    row(0, cells);
    QVector<int> index;
    // Looked up once for all the records. A negative index marks a field the table does not have:
    // its header is still written, over empty cells.
    for (const CsvColumn& c : columns)
        index << table.columnIndex(c.field);
    // Done before the first value is read, so that every row is taken from the same refreshed
    // state.
    table.refreshCalculated();
    for (int r = 0; r < table.recordCount(); ++r) {
        for (int i = 0; i < columns.size(); ++i) {
            Cell& cell = cells[i];
            // Cleared for each record, or a null would show the value of the row above.
            cell = Cell();
            if (index.at(i) < 0)
                continue;
            const db::ColumnInfo& info = table.column(index.at(i));
            const QVariant value = table.valueAt(r, index.at(i));
            // Tested before the null check: a missing mark goes through markAsYesNo as well and
            // gives a yes/no cell, not an empty one.
            if (columns.at(i).yesNoMark) {
                cell.type = Cell::Type::Boolean;
                cell.yes = markAsYesNo(value).toBool();
                continue;
            }
            if (!value.isValid() || value.isNull())
                continue;
            const auto& texts = columns.at(i).valueTexts;
            // A value with a text of its own goes out as that text, whatever the kind of its
            // column; a value not in the map falls through to its kind.
            if (!texts.isEmpty() && texts.contains(value.toString())) {
                cell = {Cell::Type::Text, texts.value(value.toString())};
                continue;
            }
            switch (info.kind) {
            case db::FieldKind::Text: cell = {Cell::Type::Text, value.toString()}; break;
            case db::FieldKind::Boolean:
                cell.type = Cell::Type::Boolean;
                cell.yes = value.toBool();
                break;
            case db::FieldKind::DateTime: {
                // Zero counts as no date and leaves the cell empty, instead of showing 30 December
                // 1899.
                const double days = value.toDouble();
                if (days == 0 || !std::isfinite(days))
                    break;
                cell.type = Cell::Type::Date;
                cell.number = days;
                // The fraction is the time of day: 45000 is 15 March 2023 as a plain date, 45000.5
                // is noon of that day and is shown with its time. A time of exactly midnight
                // therefore shows as a date alone.
                cell.withTime = days != std::floor(days);
                break;
            }
            case db::FieldKind::Float:
            case db::FieldKind::AutoNumber:
            case db::FieldKind::SmallInt:
            case db::FieldKind::Integer: {
                const double number = value.toDouble();
                // Neither sheet format has a number for infinity or NaN, so the cell stays empty.
                if (!std::isfinite(number))
                    break;
                cell.type = Cell::Type::Number;
                cell.number = number;
                // Only a Float follows its display format; the whole-number kinds have no
                // decimals.
                cell.decimals = info.kind == db::FieldKind::Float ? decimalsOf(info.displayFormat) : 0;
                break;
            }
            }
        }
        row(r + 1, cells);
    }
}

AppError cannotWrite(const QString& path) { return cannotCreateFile(path); }

// Excel's limit on the text of one cell.
constexpr qsizetype kMaxCellText = 32767;

// The C library's numbers in the C locale while this lives: libxlsxwriter
// prints them with printf, which would write "38,5" under an Italian locale.
class CNumbers {
public:
    // The members are initialised in the order they are declared, so m_c must stay before
    // m_before. uselocale changes the calling thread alone, and when newlocale fails the locale is
    // left as it was.
    CNumbers() : m_c(newlocale(LC_NUMERIC_MASK, "C", nullptr)), m_before(m_c ? uselocale(m_c) : nullptr) {}
    ~CNumbers()
    {
        // The former locale goes back first, since a locale must not be freed while the thread
        // uses it.
        if (m_c) {
            uselocale(m_before);
            freelocale(m_c);
        }
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t m_c;
    locale_t m_before;
};

void writeXlsx(db::Table& table, const QVector<CsvColumn>& columns, const QString& temporary, const QString& path)
{
    // Must live until workbook_close has returned, because the library prints much of the sheet's
    // XML there.
    const CNumbers numbers;
    lxw_workbook* workbook = workbook_new(QFile::encodeName(temporary).constData());
    if (!workbook)
        throw cannotWrite(path);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    // Excel stores a date as a number and only the format makes it one. The count of days from 30
    // December 1899 agrees with Excel's own from 1 March 1900 on.
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    lxw_format* twoDecimals = workbook_add_format(workbook);
    format_set_num_format(twoDecimals, "0.00");
    lxw_format* whole = workbook_add_format(workbook);
    format_set_num_format(whole, "0");
    // The code Calc writes for its own yes/no cells, and reads back as them.
    lxw_format* yesNo = workbook_add_format(workbook);
    // The sections stand for positive, negative and zero, so 1 shows as TRUE and 0 as FALSE.
    format_set_num_format(yesNo, "\"TRUE\";\"TRUE\";\"FALSE\"");
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@"); // a code typed in later stays text too
    lxw_error failure = LXW_NO_ERROR;
    // Keeps the first error and lets the work go on, so that workbook_close is still reached and
    // frees the workbook. A row past Excel's limit of 1,048,576 comes back as such an error and
    // fails the export instead of being dropped silently.
    const auto check = [&failure](lxw_error e) {
        if (failure == LXW_NO_ERROR)
            failure = e;
    };
    // Widths in characters, at least 8, grown by the texts and dates as the rows pass.
    QVector<int> widths(columns.size(), 8);
    eachRow(table, columns, [&](int row, const QVector<Cell>& cells) {
        for (int c = 0; c < cells.size(); ++c) {
            const Cell& cell = cells.at(c);
            switch (cell.type) {
            case Cell::Type::Empty: break;
            case Cell::Type::Text:
                // Cut before the conversion to UTF-8, as the limit counts characters and not
                // bytes; the library refuses a longer text, which would fail the whole export.
                check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(c),
                                             cell.text.left(kMaxCellText).toUtf8().constData(),
                                             row == 0 ? header : text));
                // One long note must not stretch the column: a text of 60 characters counts as 40,
                // which makes a width of 42 with the margin added below.
                widths[c] = std::max(widths[c], int(std::min<qsizetype>(cell.text.size(), 40)));
                break;
            case Cell::Type::Number:
                // Without a format the cell is General and shows the decimals its value has.
                check(worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(c), cell.number,
                                             cell.decimals == 2   ? twoDecimals
                                             : cell.decimals == 0 ? whole
                                                                  : nullptr));
                break;
            case Cell::Type::Date:
                check(worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(c), cell.number,
                                             cell.withTime ? dateTime : date));
                // The lengths of "yyyy-mm-dd hh:mm:ss" and "yyyy-mm-dd"; a narrower column would
                // show ### in place of the date.
                widths[c] = std::max(widths[c], cell.withTime ? 19 : 10);
                break;
            case Cell::Type::Boolean:
                check(worksheet_write_boolean(sheet, lxw_row_t(row), lxw_col_t(c), cell.yes ? 1 : 0, yesNo));
                break;
            }
        }
    });
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths.at(c) + 2, nullptr);
    // Keeps the header row in view while the rest scrolls.
    worksheet_freeze_panes(sheet, 1, 0);
    // The file is put together here, so a full disk shows up in this result and not in the calls
    // above.
    check(workbook_close(workbook));
    if (failure != LXW_NO_ERROR)
        throw cannotWrite(path);
}

// Readers know the elements by these addresses and not by the prefixes, so each must match the
// standard to the letter.
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kNumber = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString kManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");

// A text as paragraphs, its blanks and tabs kept as the format spells them.
void writeParagraphs(QXmlStreamWriter& xml, const QString& text)
{
    // An empty text still gives one empty paragraph. The carriage return of a Windows line end is
    // left out below.
    for (const QString& line : text.split(u'\n')) {
        xml.writeStartElement(kText, QStringLiteral("p"));
        QString run;
        // Characters gathered so far must go out before a tab or blank element, or they would land
        // after it.
        const auto flush = [&] {
            if (!run.isEmpty())
                xml.writeCharacters(run);
            run.clear();
        };
        // In "a  b" the first blank is plain text and the second becomes an s element; two blanks
        // at the start of a line become one s element with a count of 2.
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c == u'\t') {
                flush();
                xml.writeEmptyElement(kText, QStringLiteral("tab"));
            } else if (c == u' ' && (i == 0 || line.at(i - 1) == u' ' || i + 1 == line.size())) {
                // Blanks at the ends or after another are dropped unless spelt out.
                qsizetype n = 1;
                while (i + n < line.size() && line.at(i + n) == u' ')
                    ++n;
                flush();
                xml.writeEmptyElement(kText, QStringLiteral("s"));
                // The count is 1 when the attribute is absent.
                if (n > 1)
                    xml.writeAttribute(kText, QStringLiteral("c"), QString::number(n));
                // Stops on the last blank of the run, and the loop's own step moves past it.
                i += n - 1;
            } else if (c != u'\r')
                run += c;
        }
        flush();
        xml.writeEndElement();
    }
}

void writeNumberStyle(QXmlStreamWriter& xml, const QString& name, int decimals)
{
    xml.writeStartElement(kNumber, QStringLiteral("number-style"));
    xml.writeAttribute(kStyle, QStringLiteral("name"), name);
    // An empty element still takes attributes until the next thing is written, so the three lines
    // below belong to it.
    xml.writeEmptyElement(kNumber, QStringLiteral("number"));
    // With -1 at most two decimals are shown and none is forced: 12.5 stays 12.5 and 12 stays 12.
    // With 2 both limits are 2, and 12.5 shows as 12.50.
    xml.writeAttribute(kNumber, QStringLiteral("decimal-places"), QString::number(decimals < 0 ? 2 : decimals));
    xml.writeAttribute(kNumber, QStringLiteral("min-decimal-places"), QString::number(std::max(0, decimals)));
    xml.writeAttribute(kNumber, QStringLiteral("min-integer-digits"), QStringLiteral("1"));
    xml.writeEndElement();
}

void writeDateStyle(QXmlStreamWriter& xml, const QString& name, bool withTime)
{
    xml.writeStartElement(kNumber, QStringLiteral("date-style"));
    xml.writeAttribute(kStyle, QStringLiteral("name"), name);
    // The long form pads with zeros and gives the year four digits, so the parts make 2023-03-15.
    const auto part = [&](const char* element) {
        xml.writeEmptyElement(kNumber, QLatin1String(element));
        xml.writeAttribute(kNumber, QStringLiteral("style"), QStringLiteral("long"));
    };
    const auto text = [&](const char* t) { xml.writeTextElement(kNumber, QStringLiteral("text"), QLatin1String(t)); };
    part("year");
    text("-");
    part("month");
    text("-");
    part("day");
    if (withTime) {
        text(" ");
        part("hours");
        text(":");
        part("minutes");
        text(":");
        part("seconds");
    }
    xml.writeEndElement();
}

void writeCellStyle(QXmlStreamWriter& xml, const QString& name, const QString& dataStyle, bool bold = false)
{
    xml.writeStartElement(kStyle, QStringLiteral("style"));
    xml.writeAttribute(kStyle, QStringLiteral("name"), name);
    xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-cell"));
    // The header style has none, as its cells hold text.
    if (!dataStyle.isEmpty())
        xml.writeAttribute(kStyle, QStringLiteral("data-style-name"), dataStyle);
    if (bold) {
        xml.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
        xml.writeAttribute(kFo, QStringLiteral("font-weight"), QStringLiteral("bold"));
    }
    xml.writeEndElement();
}

QString isoDay(double days, bool withTime)
{
    // 45000 gives 2023-03-15 and 45000.5 gives 2023-03-15T12:00:00.
    const QDateTime at = db::fromDays(days);
    return withTime ? at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : at.date().toString(Qt::ISODate);
}

QByteArray odsContent(db::Table& table, const QVector<CsvColumn>& columns)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    // Declared before the first element, the namespaces all go on the root and hold for the whole
    // document.
    xml.writeNamespace(kOffice, QStringLiteral("office"));
    xml.writeNamespace(kStyle, QStringLiteral("style"));
    xml.writeNamespace(kText, QStringLiteral("text"));
    xml.writeNamespace(kTable, QStringLiteral("table"));
    xml.writeNamespace(kNumber, QStringLiteral("number"));
    xml.writeNamespace(kFo, QStringLiteral("fo"));
    xml.writeStartElement(kOffice, QStringLiteral("document-content"));
    xml.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    // The data styles come first; the cell styles further down refer to them by these names, and
    // the cells refer to the cell styles by theirs. A name changed in one place must change in the
    // others.
    writeNumberStyle(xml, QStringLiteral("N2"), 2);
    writeNumberStyle(xml, QStringLiteral("N0"), 0);
    writeNumberStyle(xml, QStringLiteral("Nup"), -1);
    writeDateStyle(xml, QStringLiteral("Ndate"), false);
    writeDateStyle(xml, QStringLiteral("Ntime"), true);
    // Yes/no cells need a yes/no style too, or Calc takes them for numbers.
    xml.writeStartElement(kNumber, QStringLiteral("boolean-style"));
    xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("Nyes"));
    xml.writeEmptyElement(kNumber, QStringLiteral("boolean"));
    xml.writeEndElement();
    writeCellStyle(xml, QStringLiteral("head"), QString(), true);
    writeCellStyle(xml, QStringLiteral("yes"), QStringLiteral("Nyes"));
    writeCellStyle(xml, QStringLiteral("two"), QStringLiteral("N2"));
    writeCellStyle(xml, QStringLiteral("whole"), QStringLiteral("N0"));
    writeCellStyle(xml, QStringLiteral("upto"), QStringLiteral("Nup"));
    writeCellStyle(xml, QStringLiteral("date"), QStringLiteral("Ndate"));
    writeCellStyle(xml, QStringLiteral("time"), QStringLiteral("Ntime"));
    xml.writeEndElement();
    xml.writeStartElement(kOffice, QStringLiteral("body"));
    xml.writeStartElement(kOffice, QStringLiteral("spreadsheet"));
    xml.writeStartElement(kTable, QStringLiteral("table"));
    xml.writeAttribute(kTable, QStringLiteral("name"), QStringLiteral("Enocell"));
    eachRow(table, columns, [&](int row, const QVector<Cell>& cells) {
        xml.writeStartElement(kTable, QStringLiteral("table-row"));
        for (const Cell& cell : cells) {
            xml.writeStartElement(kTable, QStringLiteral("table-cell"));
            // Must be called before any paragraph is written: attributes can be added only while
            // the cell's start tag is open.
            const auto typed = [&](const char* type, const char* style) {
                xml.writeAttribute(kOffice, QStringLiteral("value-type"), QLatin1String(type));
                if (style)
                    xml.writeAttribute(kTable, QStringLiteral("style-name"), QLatin1String(style));
            };
            switch (cell.type) {
            // A bare cell is still written, which keeps the cells after it in their columns.
            case Cell::Type::Empty: break;
            case Cell::Type::Text:
                typed("string", row == 0 ? "head" : nullptr);
                writeParagraphs(xml, cell.text);
                break;
            case Cell::Type::Number: {
                typed("float", cell.decimals == 2 ? "two" : cell.decimals == 0 ? "whole" : "upto");
                // The value carries the shortest digits that read back as the same number, the
                // text at most 15: a sum of 0.1 and 0.2 is stored as 0.30000000000000004 and shown
                // as 0.3.
                xml.writeAttribute(kOffice, QStringLiteral("value"),
                                   QString::number(cell.number, 'g', QLocale::FloatingPointShortest));
                const int shown = cell.decimals < 0 ? 2 : cell.decimals;
                // With fixed decimals the text matches the cell's style: 38.5 with two is written
                // as 38.50.
                writeParagraphs(xml, cell.decimals < 0 ? QString::number(cell.number, 'g', 15)
                                                       : QString::number(cell.number, 'f', shown));
                break;
            }
            case Cell::Type::Date:
                typed("date", cell.withTime ? "time" : "date");
                xml.writeAttribute(kOffice, QStringLiteral("date-value"), isoDay(cell.number, cell.withTime));
                // The attribute needs the T between day and time; the text a person sees has a
                // blank there.
                writeParagraphs(xml, isoDay(cell.number, cell.withTime).replace(u'T', u' '));
                break;
            case Cell::Type::Boolean:
                typed("boolean", "yes");
                xml.writeAttribute(kOffice, QStringLiteral("boolean-value"),
                                   cell.yes ? QStringLiteral("true") : QStringLiteral("false"));
                writeParagraphs(xml, cell.yes ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                break;
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    });
    // Also closes the table, the spreadsheet, the body and the root, which are still open here.
    xml.writeEndDocument();
    return bytes;
}

QByteArray odsManifest()
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeNamespace(kManifest, QStringLiteral("manifest"));
    xml.writeStartElement(kManifest, QStringLiteral("manifest"));
    xml.writeAttribute(kManifest, QStringLiteral("version"), QStringLiteral("1.2"));
    const auto entry = [&](const char* path, const char* type) {
        xml.writeEmptyElement(kManifest, QStringLiteral("file-entry"));
        xml.writeAttribute(kManifest, QStringLiteral("full-path"), QLatin1String(path));
        xml.writeAttribute(kManifest, QStringLiteral("media-type"), QLatin1String(type));
    };
    // The entry for "/" gives the type of the whole package and must agree with the mimetype entry
    // that writeOds stores.
    entry("/", "application/vnd.oasis.opendocument.spreadsheet");
    entry("content.xml", "text/xml");
    xml.writeEndDocument();
    return bytes;
}

void writeOds(db::Table& table, const QVector<CsvColumn>& columns, const QString& temporary, const QString& path)
{
    // The media type comes first and uncompressed, as the format asks.
    if (!zip::write(temporary,
                    {{QStringLiteral("mimetype"), QByteArray("application/vnd.oasis.opendocument.spreadsheet")},
                     {QStringLiteral("META-INF/manifest.xml"), odsManifest()},
                     {QStringLiteral("content.xml"), odsContent(table, columns)}},
                    true))
        throw cannotWrite(path);
}

}

std::optional<SheetKind> sheetKindOf(const QString& path)
{
    // Only what follows the last dot counts, in either case: "wines.2023.XLSX" is an xlsx.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return SheetKind::Xlsx;
    if (suffix == QLatin1String("ods"))
        return SheetKind::Ods;
    return std::nullopt;
}

QString sheetExtension(SheetKind kind)
{
    return kind == SheetKind::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("ods");
}

void exportSheet(db::Table& table, const QVector<CsvColumn>& columns, SheetKind kind, const QString& path)
{
    // The libraries write to a path: the temporary file, renamed over the
    // target only once it is complete.
    SafeWrite write(path);
    QFileDevice* file = write.open();
    if (!file)
        throw cannotWrite(path);
    // Opening it makes the file under its temporary name; it is closed again because the writers
    // open that path themselves.
    file->close();
    if (kind == SheetKind::Xlsx)
        writeXlsx(table, columns, write.temporaryPath(), path);
    else
        writeOds(table, columns, write.temporaryPath(), path);
    // A writer that failed has thrown before this point, so an incomplete sheet never takes the
    // name.
    if (!write.commit())
        throw cannotWrite(path);
}

}
