// PDF, plain text and printer outputs, and the atomic file write they share.
#include "report/Outputs.h"

#include "core/Errors.h"
#include "report/PageRenderer.h"
#include "report/TextRows.h"
#include "os/Modal.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <cmath>

namespace report {

namespace {
QPageLayout layoutFor(const PreparedPage& page)
{
    const QSizeF size = page.size;
    const bool landscape = size.width() > size.height();
    QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintAll(QPagedPaintDevice& device, QPainter& painter, const PreparedReport& report, int from, int to, double dpi)
{
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            device.setPageLayout(layoutFor(report.pages.at(size_t(i))));
            device.newPage();
        }
        paintPage(painter, report, i, dpi / 25.4);
    }
}
}

void writeFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw cannotCreateFile(path);
}

void writePdf(const PreparedReport& report, const QString& path)
{
    if (report.pages.empty())
        throw AppError(UserText("[REP_ERR_SENZA_PAGINE]", "The report has no pages"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotCreateFile(path);
    {
        QPdfWriter writer(&file);
        const int dpi = 600;
        writer.setResolution(dpi);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Enocell"));
        writer.setPageLayout(layoutFor(report.pages.front()));
        QPainter painter(&writer);
        if (!painter.isActive())
            throw cannotCreateFile(path);
        paintAll(writer, painter, report, 0, report.pageCount() - 1, dpi);
    }
    if (!file.commit())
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
    writeFile(path, toPlainText(report).toUtf8());
}

bool printReport(const PreparedReport& report, QWidget* parent)
{
    if (report.pages.empty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(report.title);
    printer.setPageLayout(layoutFor(report.pages.front()));
    printer.setFromTo(1, report.pageCount());
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, report.pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (Modal::run(dialog) != QDialog::Accepted)
        return false;
    int from = 0, to = report.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage() - 1, 0, to);
        to = std::clamp(printer.toPage() - 1, from, to);
    }
    QPainter painter(&printer);
    if (!painter.isActive())
        throw AppError(UserText("[REP_ERR_STAMPANTE]", "The printer \"%1\" cannot be used", {printer.printerName()}));
    paintAll(printer, painter, report, from, to, printer.resolution());
    return true;
}

}
