/*
 * Replaces the text of each report object that has lines with its translation, page by page and in
 * object order.
 */
#include "localisation/TemplateWalk.h"

#include "report/Report.h"

void translateTemplate(report::Report& report, const std::function<QString(const QString&)>& translate)
{
    const int pages = report.pageCount();
    for (int p = 0; p < pages; ++p) {
        report::TemplatePage& page = report.page(p);
        const int objects = page.objectCount();
        for (int o = 0; o < objects; ++o) {
            report::ReportObject* object = page.object(o);
            // Objects without lines are skipped and never reach the translation.
            if (object->lines.isEmpty())
                continue;
            object->setText(translate(object->text()));
        }
    }
}
