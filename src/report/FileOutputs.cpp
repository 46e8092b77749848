// PDF and plain text outputs.
#include "report/Outputs.h"

#include "core/Errors.h"
#include "core/SafeWrite.h"
#include "report/PageRenderer.h"
#include "report/TextRows.h"

#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace report {

void writePdf(const PreparedReport& report, const QString& path)
{
    if (report.pages.empty())
        throw AppError(UserText("[REP_ERR_SENZA_PAGINE]", "The report has no pages"));
    SafeWrite out(path);
    QFileDevice* file = out.open();
    if (!file)
        throw cannotCreateFile(path);
    {
        QPdfWriter writer(file);
        const int dpi = 600;
        writer.setResolution(dpi);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Enocell"));
        writer.setPageLayout(pageLayoutFor(report.pages.front()));
        QPainter painter(&writer);
        if (!painter.isActive())
            throw cannotCreateFile(path);
        paintPages(writer, painter, report, 0, report.pageCount() - 1, dpi);
    }
    if (!out.commit())
        throw cannotCreateFile(path);
}

namespace {

// The width of one character of the text grid: as narrow as the report needs
// for its texts to fit their boxes, within a readable range.
double textGridWidth(const std::vector<QList<TextRow>>& pages)
{
    constexpr double widest = 2.1, narrowest = 1.0; // mm: about 12 and 25 characters per inch
    double width = widest;
    for (const QList<TextRow>& rows : pages)
        for (const TextRow& row : rows)
            for (const RowItem& item : row.items) {
                const qsizetype length = item.text.trimmed().size();
                if (length > 0)
                    width = std::min(width, (item.right - item.left) / double(length));
            }
    return std::max(width, narrowest);
}

}

QString toPlainText(const PreparedReport& report)
{
    constexpr double rowHeight = 4.4; // mm
    std::vector<QList<TextRow>> pages;
    for (const PreparedPage& page : report.pages)
        pages.push_back(textRows(page, false));
    const double charWidth = textGridWidth(pages);
    QString out;
    for (size_t pageIndex = 0; pageIndex < pages.size(); ++pageIndex) {
        if (pageIndex > 0)
            out += QLatin1Char('\f');
        const QList<TextRow>& rows = pages[pageIndex];
        double left = 1e9;
        for (const TextRow& row : rows)
            for (const RowItem& item : row.items)
                left = std::min(left, item.left);
        double previous = -1;
        for (const TextRow& row : rows) {
            if (previous >= 0) {
                int blank = int(std::lround((row.top - previous) / rowHeight));
                for (int i = 0; i < std::min(blank, 2); ++i)
                    out += QLatin1Char('\n');
            }
            previous = row.bottom;
            // Every text keeps to the columns of its box, so the columns of a
            // list line up from row to row whatever their texts.
            // Two texts that share a box (a note on the left, a legend on the
            // right) keep a blank between them.
            QString line;
            for (const RowItem& item : row.items) {
                const int from = int(std::lround((item.left - left) / charWidth));
                const int to = std::max(from + 1, int(std::lround((item.right - left) / charWidth)));
                const QString text = item.text.trimmed().left(to - from);
                const int room = to - from - int(text.size());
                int at = from + (item.align == HAlign::Right ? room : item.align == HAlign::Center ? room / 2 : 0);
                at = std::max(at, line.isEmpty() ? 0 : int(line.size()) + 1);
                line += QString(at - line.size(), QLatin1Char(' ')) + text;
            }
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out += line + QLatin1Char('\n');
        }
    }
    return out;
}

void writeText(const PreparedReport& report, const QString& path)
{
    writeFileSafely(path, toPlainText(report).toUtf8());
}

}
