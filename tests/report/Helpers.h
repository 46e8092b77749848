/*
 * Lets a test write just the objects of a page, parse them as a full template and read back the
 * prepared text.
 */
#pragma once
#include "report/Prepared.h"
#include "report/Template.h"
#include "report/TemplateFile.h"

#include <QString>

namespace helpers {

// A one-page template from the XML of the page's objects.
inline report::ReportTemplate page(const QString& objects, const QString& pageAttributes = QString())
{
    // Both arguments are inserted as they are, so they must already be valid XML.
    const QString xml = QStringLiteral(
                            "<?xml version=\"1.0\"?>\n<report version=\"1\">\n<page %1>\n%2\n</page>\n</report>\n")
                            .arg(pageAttributes, objects);
    return report::TemplateFile::parse(xml.toUtf8(), QStringLiteral("test.frf"));
}

// Pages are joined in order with nothing added between them.
inline QString allText(const report::PreparedReport& prepared)
{
    QString out;
    for (const auto& p : prepared.pages)
        out += p.text();
    return out;
}

}
