/*
 * Gives the template model its text conversion, deep copying, lookup and naming, and works out how
 * many labels a sheet holds. A page owns its objects through unique pointers, so copying a page
 * clones each object through its virtual clone(), and what find() returns stays owned by the page.
 * Object text lives as a list of lines, which text() joins and setText() splits.
 */
#include "report/Template.h"

#include <algorithm>
#include <cmath>

namespace report {

QString ReportObject::text() const
{
    QString joined;
    for (const QString& line : lines)
        joined += line + QLatin1String("\r\n");
    return joined;
}

void ReportObject::setText(const QString& text)
{
    lines.clear();
    QString line;
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(line);
            line.clear();
            // Skips the LF of a CR LF pair; otherwise the pair would add an empty line after each
            // line.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
}

// Members are listed by hand, so a new field of TemplatePage must be added here or copies lose it.
TemplatePage::TemplatePage(const TemplatePage& other)
    : name(other.name), width(other.width), height(other.height), landscape(other.landscape),
      marginLeft(other.marginLeft), marginTop(other.marginTop), marginRight(other.marginRight),
      marginBottom(other.marginBottom)
{
    objects.reserve(other.objects.size());
    for (const auto& object : other.objects)
        objects.push_back(object->clone());
}

TemplatePage& TemplatePage::operator=(const TemplatePage& other)
{
    if (this != &other) {
        // Cloned in full before the move, so a throwing clone leaves this page as it was.
        TemplatePage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ReportObject* TemplatePage::find(const QString& name) const
{
    for (const auto& object : objects)
        if (object->name.compare(name, Qt::CaseInsensitive) == 0)
            return object.get();
    return nullptr;
}

UserText bandTypeCaption(BandType type)
{
    switch (type) {
    case BandType::ReportTitle: return UserText("[DES_BANDA_TITOLO]", "Report title");
    case BandType::PageHeader: return UserText("[DES_BANDA_TESTA_PAGINA]", "Page header");
    case BandType::GroupHeader: return UserText("[DES_BANDA_TESTA_GRUPPO]", "Group header");
    case BandType::MasterData: return UserText("[DES_BANDA_DATI]", "Master data");
    case BandType::GroupFooter: return UserText("[DES_BANDA_PIEDE_GRUPPO]", "Group footer");
    case BandType::PageFooter: return UserText("[DES_BANDA_PIEDE_PAGINA]", "Page footer");
    case BandType::ReportSummary: return UserText("[DES_BANDA_RIEPILOGO]", "Report summary");
    }
    return {};
}

// These spellings match the bandTypes table of TemplateFile.cpp, which is kept separately.
QString bandTypeName(BandType type)
{
    switch (type) {
    case BandType::ReportTitle: return QStringLiteral("reportTitle");
    case BandType::PageHeader: return QStringLiteral("pageHeader");
    case BandType::GroupHeader: return QStringLiteral("groupHeader");
    case BandType::MasterData: return QStringLiteral("masterData");
    case BandType::GroupFooter: return QStringLiteral("groupFooter");
    case BandType::PageFooter: return QStringLiteral("pageFooter");
    case BandType::ReportSummary: return QStringLiteral("reportSummary");
    }
    return {};
}

int labelPlaces(const ReportTemplate& report)
{
    if (report.pageCount() == 0)
        return 0;
    const TemplatePage& page = report.page(0);
    for (const auto& object : page.objects) {
        if (object->kind() != ObjectKind::Band)
            continue;
        const auto& band = static_cast<const BandObject&>(*object);
        if (band.type != BandType::MasterData || band.columns <= 1 || band.rect.height() <= 0)
            return 0;
        const double room = page.paperSize().height() - page.marginTop - page.marginBottom;
        // For example 277 mm of room and a band 37 mm high give 7 lines, so 21 places with 3
        // columns. The 0.001 keeps a quotient such as 9.9999999 from losing a line, and a band
        // taller than the room still counts as one line.
        return band.columns * std::max(1, int(std::floor(room / band.rect.height() + 0.001)));
    }
    return 0;
}

}
