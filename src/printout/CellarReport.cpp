/*
 * Connects a report to the cellar's tables and loads its template. setUpReport makes the adapters
 * on its first call for a report, finds the same ones on later calls, and points the two that read
 * wine cards at the table asked for. loadReportTemplate stands apart from that: it turns away a
 * template made for the Windows program before the report tries to read it.
 */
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
    // The lambdas hold the cellar by reference and ask it when they are called, so a change of
    // language or page address shows without new adapters. The cellar must outlive this object.
    MainFormDataSets(data::CellarTables& cellar, report::Report& report)
        : QObject(&report), cards(cellar.cards().objectName(), cellar.cards()),
          journal(cellar.journal().objectName(), cellar.journal()),
          settings(cellar.settings().objectName(), cellar.settings()),
          wineList(
              cellar.cards(),
              [&cellar] {
                  // A code that is blank after trimming becomes "en".
                  const QString code = cellar.translationTable().valueOf(QStringLiteral("[CODICE_LINGUA]")).trimmed();
                  return WineListDataSet::Language{code.isEmpty() ? QStringLiteral("en") : code,
                                                   cellar.traduci(QStringLiteral("[CARTA_ALTRI_VINI]"))};
              }),
          pageAddress([&cellar] { return cellar.wineListPageAddress(); })
    {
        // setUpReport finds this object again by this name; without it each call would add another
        // set.
        setObjectName(QStringLiteral("MainFormDataSets"));
    }
    TableDataSet cards;
    TableDataSet journal;
    TableDataSet settings;
    WineListDataSet wineList;
    PageAddressDataSet pageAddress;
};

}

void setUpReport(data::CellarTables& cellar, report::Report& report) { setUpReport(cellar, report, cellar.cards()); }

void setUpReport(data::CellarTables& cellar, report::Report& report, db::Table& cards)
{
    // The class has no Q_OBJECT, so the search is for a plain QObject and the name alone vouches
    // for the cast. No other direct child of the report may bear it.
    auto* sets = static_cast<MainFormDataSets*>(
        report.findChild<QObject*>(QStringLiteral("MainFormDataSets"), Qt::FindDirectChildrenOnly));
    if (!sets)
        sets = new MainFormDataSets(cellar, report);
    // Done on each call, because adapters found again may still point at the cards view of an
    // earlier one.
    sets->cards.setTable(cards);
    sets->wineList.setCards(cards);
    report.setDataSets({&sets->cards, &sets->journal, &sets->settings, &sets->wineList, &sets->pageAddress});
    report.setUiTranslator([&cellar](const QString& text) { return cellar.traduci(text); });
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
        // An absolute name has one place to look; a relative one is tried in the current
        // directory, then beside the program. The first kept copy found decides the message.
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
    // A template that was not found still goes to loadFromFile, under the name as given.
    report.loadFromFile(path.isEmpty() ? name : path);
}

}
