#include "printing/TastingCard.h"

#include "context/CellarContext.h"
#include "printing/ReportSetup.h"
#include "printout/TemplateWalk.h"

#include <QApplication>

void printTastingCard(CellarContext& form)
{
    report::ReportComponent& report = form.frReport1;
    loadReportTemplate(form, QStringLiteral("scheda.frf"));
    report.setTitle(form.traduci(report.title()));
    translateTemplate(report, [&form](const QString& text) { return form.traduci(text); });
    setUpReport(form);
    report.prepareAndPreview(QApplication::activeWindow());
}
