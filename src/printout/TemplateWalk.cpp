/*
 * Runs the texts of a loaded template through a translate function and writes them back in place,
 * so the report must have its template before this is called.
 */
#include "printout/TemplateWalk.h"

#include "report/Report.h"

#include <QList>

void translateTemplate(report::Report& report, const std::function<QString(const QString&)>& translate)
{
    report::ReportTemplate& loaded = report.reportTemplate();
    if (!loaded.title.isEmpty())
        loaded.title = translate(loaded.title);
    QList<int> objectCounts;
    for (int p = 0; p < report.pageCount(); ++p)
        objectCounts << report.page(p).objectCount();
    for (int p = 0; p < objectCounts.size(); ++p) {
        for (int o = 0; o < objectCounts.at(p); ++o) {
            report::ReportObject* object = report.page(p).object(o);
            if (object->kind() == report::ObjectKind::Band) {
                // The cast checks nothing itself, so it relies on the kind tested above. The
                // filter caption is separate from the object's lines and is translated even when
                // the band has no text.
                auto* band = static_cast<report::BandObject*>(object);
                if (!band->filterCaption.isEmpty())
                    band->filterCaption = translate(band->filterCaption);
            }
            if (object->lines.isEmpty())
                continue; // an object without text is left as it is
            object->setText(translate(object->text()));
        }
    }
}
