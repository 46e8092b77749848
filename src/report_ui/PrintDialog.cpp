/*
 * Sets up a printer from the report, lets the user change it in the dialog, and paints the chosen
 * pages at the printer's resolution. The first page's layout is given to the printer before the
 * dialog opens.
 */
#include "report_ui/PrintDialog.h"

#include "core/Errors.h"
#include "os/Modal.h"
#include "report/PageRenderer.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

namespace report {

bool printReport(const PreparedReport& report, QWidget* parent)
{
    if (report.pages.empty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(report.title);
    printer.setPageLayout(pageLayoutFor(report.pages.front()));
    printer.setFromTo(1, report.pageCount());
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, report.pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (Modal::run(dialog) != QDialog::Accepted)
        return false;
    // The dialog counts from 1 and paintPages() is given indexes from 0: pages 2 to 4 become 1 to
    // 3. A last page before the first is raised to it, which prints one page.
    int from = 0, to = report.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage() - 1, 0, to);
        to = std::clamp(printer.toPage() - 1, from, to);
    }
    QPainter painter(&printer);
    if (!painter.isActive())
        throw AppError(UserText("[REP_ERR_STAMPANTE]", "The printer \"%1\" cannot be used", {printer.printerName()}));
    paintPages(printer, painter, report, from, to, printer.resolution());
    return true;
}

}
