/*
 * Loads a fixed template into the shared report component, translates its title and texts, gives
 * it the cellar's tables and previews it over the active window.
 */
#include "printing/TastingCard.h"

#include "context/CellarContext.h"
#include "printing/ReportSetup.h"
#include "printout/TemplateWalk.h"

#include <QApplication>

void printTastingCard(CellarContext& context)
{
    report::ReportComponent& report = context.reportComponent();
    loadReportTemplate(context, QStringLiteral("scheda.frf"));
    report.setTitle(context.traduci(report.title()));
    translateTemplate(report, [&context](const QString& text) { return context.traduci(text); });
    setUpReport(context);
    report.prepareAndPreview(QApplication::activeWindow());
}
