#include "printout/CellarReport.h"

#include "core/Errors.h"
#include "core/WindowsTemplate.h"
#include "data/CellarTables.h"
#include "printout/PageAddressDataSet.h"
#include "printout/TableDataSet.h"
#include "printout/WineListDataSet.h"
#include "report/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace printout {

namespace {

// Owns the adapters; a child of the report, so it goes with it.
class MainFormDataSets : public QObject {
public:
    MainFormDataSets(data::CellarTables& form, report::Report& report)
        : QObject(&report), cards(QStringLiteral("Schede"), form.Schede),
          journal(QStringLiteral("giornale"), form.giornale),
          settings(QStringLiteral("intestazione"), form.intestazione),
          wineList(form.Schede,
                   [&form] {
                       const QString code = form.translationTable.valueOf(QStringLiteral("[CODICE_LINGUA]")).trimmed();
                       return WineListDataSet::Language{code.isEmpty() ? QStringLiteral("en") : code,
                                                        form.traduci(QStringLiteral("[CARTA_ALTRI_VINI]"))};
                   }),
          pageAddress([&form] { return form.wineListPageAddress ? form.wineListPageAddress() : QString(); })
    {
        setObjectName(QStringLiteral("MainFormDataSets"));
    }
    TableDataSet cards;
    TableDataSet journal;
    TableDataSet settings;
    WineListDataSet wineList;
    PageAddressDataSet pageAddress;
};

}

void setUpReport(data::CellarTables& form, report::Report& report) { setUpReport(form, report, form.Schede); }

void setUpReport(data::CellarTables& form, report::Report& report, db::Table& cards)
{
    auto* sets = static_cast<MainFormDataSets*>(
        report.findChild<QObject*>(QStringLiteral("MainFormDataSets"), Qt::FindDirectChildrenOnly));
    if (!sets)
        sets = new MainFormDataSets(form, report);
    sets->cards.setTable(cards);
    sets->wineList.setCards(cards);
    report.setDataSets({&sets->cards, &sets->journal, &sets->settings, &sets->wineList, &sets->pageAddress});
    report.setUiTranslator([&form](const QString& text) { return form.traduci(text); });
}

void loadReportTemplate(report::Report& report, const QString& name)
{
    using namespace report;
    const QString shown = QDir::toNativeSeparators(QFileInfo(Report::withExtension(name)).fileName());
    const QString path = Report::locate(name);
    if (!path.isEmpty() && WindowsTemplate::isOne(path))
        throw AppError(UserText("[ERR_MODELLO_WINDOWS]",
                                "The report template %1 was made for the Windows program and this program cannot read "
                                "it: redraw it in the report designer (Help, Customise printouts).",
                                {shown}));
    if (path.isEmpty()) {
        // Where the engine would have looked for it, the kept Windows copy.
        const QString file = Report::withExtension(name);
        const QStringList places = QDir::isAbsolutePath(file)
                                       ? QStringList{file}
                                       : QStringList{QDir::current().filePath(file),
                                                     QDir(QCoreApplication::applicationDirPath()).filePath(file)};
        for (const QString& place : places) {
            const QString kept = WindowsTemplate::keptCopyOf(place);
            if (!kept.isEmpty())
                throw AppError(UserText("[ERR_MODELLO_WINDOWS_CONSERVATO]",
                                        "The report template %1 was made for the Windows program and this program "
                                        "cannot read it; it is kept as %2. Redraw it in the report designer (Help, "
                                        "Customise printouts) and save it as %1.",
                                        {shown, QFileInfo(kept).fileName()}));
        }
    }
    report.loadFromFile(path.isEmpty() ? name : path);
}

}
