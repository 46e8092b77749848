/*
 * Forwards the windows' calls to the printout functions of the same names, filling in the
 * context's own report component.
 */
#include "printing/ReportSetup.h"

#include "context/CellarContext.h"
#include "printout/CellarReport.h"

void setUpReport(CellarContext& context) { printout::setUpReport(context, context.reportComponent()); }

void loadReportTemplate(CellarContext& context, const QString& name)
{
    printout::loadReportTemplate(context.reportComponent(), name);
}
