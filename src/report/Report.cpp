/*
 * Finds a template file, loads or saves it, and hands the template, the datasets and the print
 * settings held by the Report to a Preparer that builds the pages. Template and file name are
 * replaced together, since the printout's title can come from either. The folder searched after
 * the current directory is shared by the whole process, not kept per report.
 */
#include "report/Report.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/FileNames.h"
#include "core/WindowsTemplate.h"
#include "report/Preparer.h"
#include "report/TemplateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace report {

Report::Report(QObject* parent) : QObject(parent), m_title(QStringLiteral("[STAMPE]"))
{
    setObjectName(QStringLiteral("frReport1"));
}

QString Report::withExtension(const QString& name) { return withTemplateExtension(name); }

namespace {
QString& programFolderSet()
{
    // Function-local, so it exists before its first use whatever order other statics are built in.
    static QString folder;
    return folder;
}
}

QString Report::programFolder()
{
    return programFolderSet().isEmpty() ? QCoreApplication::applicationDirPath() : programFolderSet();
}

void Report::setProgramFolder(const QString& folder) { programFolderSet() = folder; }

QString Report::locate(const QString& name)
{
    const QString file = withExtension(name);
    // An absolute name is tried only where it points; the two folders below serve relative names.
    if (QDir::isAbsolutePath(file)) {
        const QString candidate = FileNames::resolveCase(file);
        return QFileInfo(candidate).isFile() ? candidate : QString();
    }
    const QStringList places{QDir::currentPath(), programFolder()};
    for (const QString& place : places) {
        const QString candidate = FileNames::resolveCase(QDir(place).filePath(file));
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

void Report::loadFromFile(const QString& name)
{
    const QString path = locate(name);
    if (path.isEmpty())
        throw AppError(
            UserText("[REP_ERR_MODELLO_ASSENTE]", "The report template \"%1\" cannot be found", {withExtension(name)}));
    // Loaded into a local first: if load throws, m_template and m_fileName still belong together.
    ReportTemplate loaded = TemplateFile::load(path);
    m_template = std::move(loaded);
    m_fileName = path;
}

void Report::saveToFile(const QString& path) const { TemplateFile::save(m_template, withExtension(path)); }

void Report::setReportTemplate(ReportTemplate report, const QString& fileName)
{
    m_template = std::move(report);
    m_fileName = fileName;
}

QString Report::printoutTitle() const
{
    if (!m_template.title.trimmed().isEmpty())
        return m_template.title.trimmed();
    // Only the last suffix goes: "a.b.frf" gives "a.b".
    if (!m_fileName.isEmpty())
        return QFileInfo(m_fileName).completeBaseName();
    return m_title;
}

PreparedReport Report::prepare() const
{
    const QString source = m_fileName.isEmpty() ? objectName() : QFileInfo(m_fileName).fileName();
    if (m_template.pageCount() == 0)
        throw AppError(UserText("[REP_ERR_REPORT_SENZA_PAGINE]", "Report \"%1\" has no pages", {source}));
    Preparer preparer(m_template, m_dataSets, source, Clock::current().now());
    preparer.setSelection(m_selection);
    // Place 4 leaves 3 places empty; m_firstLabel is at least 1, so this is never negative.
    preparer.setSkippedPlaces(m_firstLabel - 1);
    return preparer.prepare(printoutTitle());
}

}
