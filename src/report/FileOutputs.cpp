// PDF, plain text and printer outputs, and the atomic file write they share.
#include "report/Outputs.h"

#include "os/Errors.h"
#include "report/PageRenderer.h"
#include "report/TextRows.h"
#include "widgets/Modal.h"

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
        throw AppError(QStringLiteral("Cannot create file %1").arg(path));
}

void writePdf(const PreparedReport& report, const QString& path)
{
    if (report.pages.empty())
        throw AppError(QStringLiteral("The report has no pages"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Cannot create file %1").arg(path));
    {
        QPdfWriter writer(&file);
        const int dpi = 600;
        writer.setResolution(dpi);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Enocell"));
        writer.setPageLayout(layoutFor(report.pages.front()));
        QPainter painter(&writer);
        if (!painter.isActive())
            throw AppError(QStringLiteral("Cannot create file %1").arg(path));
        paintAll(writer, painter, report, 0, report.pageCount() - 1, dpi);
    }
    if (!file.commit())
        throw AppError(QStringLiteral("Cannot create file %1").arg(path));
}

QString toPlainText(const PreparedReport& report)
{
    constexpr double charWidth = 2.1; // mm, about 12 characters per inch
    constexpr double rowHeight = 4.4; // mm
    QString out;
    for (size_t pageIndex = 0; pageIndex < report.pages.size(); ++pageIndex) {
        if (pageIndex > 0)
            out += QLatin1Char('\f');
        const QList<TextRow> rows = textRows(report.pages[pageIndex], false);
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
            QString line;
            for (const RowItem& item : row.items) {
                const QString text = item.text.trimmed();
                int column = int(std::lround((item.left - left) / charWidth));
                if (item.align == HAlign::Right)
                    column = int(std::lround((item.right - left) / charWidth)) - int(text.size());
                else if (item.align == HAlign::Center)
                    column = int(std::lround(((item.left + item.right) / 2 - left) / charWidth)) - int(text.size()) / 2;
                column = std::max(column, line.isEmpty() ? 0 : int(line.size()) + 1);
                line += QString(column - line.size(), QLatin1Char(' ')) + text;
            }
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
        throw AppError(QStringLiteral("The printer \"%1\" cannot be used").arg(printer.printerName()));
    paintAll(printer, painter, report, from, to, printer.resolution());
    return true;
}

}
