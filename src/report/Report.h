#pragma once
#include "report/DataSet.h"
#include "report/Prepared.h"
#include "report/Template.h"

#include <QList>
#include <QObject>
#include <QString>
#include <algorithm>
#include <functional>

namespace report {

using Translate = std::function<QString(const QString&)>;

// A report as the engine runs it: a loaded template, the datasets it may
// name, the title and the preparation of its pages. Showing and designing
// it are the desktop's (ReportComponent).
class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr); // objectName "frReport1", title "[STAMPE]"

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // ".frf" is appended unless the name ends in ".frf" in any case; a relative
    // name is looked for in the current directory, then beside the program.
    // A missing or broken file throws AppError and keeps the loaded template.
    void loadFromFile(const QString& name);
    void saveToFile(const QString& path) const;
    QString fileName() const { return m_fileName; } // the file last loaded or saved
    static QString withExtension(const QString& name);
    static QString locate(const QString& name); // empty when found nowhere
    // The folder looked in after the current directory: the program's own,
    // unless one is set (tests set an empty one of their own, so that what
    // lies beside the test program changes nothing). Empty restores it.
    static QString programFolder();
    static void setProgramFolder(const QString& folder);

    // The template's pages and objects, for the localisation walk and the designer.
    ReportTemplate& reportTemplate() { return m_template; }
    const ReportTemplate& reportTemplate() const { return m_template; }
    void setReportTemplate(ReportTemplate report, const QString& fileName = {});
    int pageCount() const { return m_template.pageCount(); }
    TemplatePage& page(int index) { return m_template.page(index); }

    // Not owned; names are matched without regard to case.
    void setDataSets(const QList<DataSet*>& dataSets) { m_dataSets = dataSets; }
    const QList<DataSet*>& dataSets() const { return m_dataSets; }

    // Translates the preview's own captions; without it they are in English.
    void setUiTranslator(Translate translate) { m_translate = std::move(translate); }
    const Translate& uiTranslator() const { return m_translate; }

    // What the rows about to be printed were chosen by, in the user's words;
    // the templates print it as [SELECTION]. Empty: everything.
    void setSelection(const QString& selection) { m_selection = selection; }
    QString selection() const { return m_selection; }

    // What the prepared pages are called (their PDF's title, the name exports
    // are offered under): the template's title, else its file's name, else
    // the component's title.
    QString printoutTitle() const;
    // Throws AppError with the engine's message when the template cannot be run.
    PreparedReport prepare() const;
    // A sheet of labels starts at this place (1 the first, across then
    // down), so that a sheet already partly used is finished.
    void setFirstLabel(int place) { m_firstLabel = std::max(1, place); }
    int firstLabel() const { return m_firstLabel; }

private:
    QString m_title;
    QString m_fileName;
    QString m_selection;
    int m_firstLabel = 1;
    ReportTemplate m_template;
    QList<DataSet*> m_dataSets;
    Translate m_translate;
};

}
