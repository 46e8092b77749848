#pragma once
// Helpers for driving printouts through the print menu of a running program
// and reading back what the report received.
#include "RunningProgram.h"

#include "printing/SelezioneForm.h"
#include "printout/TableDataSet.h"
#include "report_ui/PreviewWindow.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QTest>
#include <optional>

namespace printing_test {

// The shipped catalogue's printouts by their IDs, one data row each, for a
// test that runs every one of them.
inline void addShippedPrintoutRows()
{
    QTest::addColumn<int>("id");
    QTest::newRow("inventory") << 1;
    QTest::newRow("wine list") << 2;
    QTest::newRow("under stock") << 3;
    QTest::newRow("due dates") << 4;
    QTest::newRow("valuation") << 5;
    QTest::newRow("journal") << 6;
    QTest::newRow("bottle labels") << 7;
    QTest::newRow("shelf labels") << 8;
    QTest::newRow("wine list code for the tables") << 9;
}

// A template with one line per row of the dataset: the row's Descrizione.
inline void writeListTemplate(const TempDataDir& dir, const QString& file, const QString& dataSet)
{
    QFile f(dir.file(file));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\">\n <page name=\"Page1\">\n"
                "  <band name=\"MasterData1\" type=\"masterData\" y=\"10\" height=\"5\" dataSet=\"MainForm.%1\"/>\n"
                "  <text name=\"Memo1\" x=\"10\" y=\"10\" width=\"150\" height=\"5\">[%1.Descrizione]</text>\n"
                " </page>\n</report>\n")
                .arg(dataSet)
                .toUtf8());
}

inline void addPrintout(const TempDataDir& dir, int id, const QString& templateFile, const QString& sorting,
                        const QString& kind)
{
    dir.exec(QStringLiteral("INSERT INTO \"Stampe\" (\"ID\", \"Stampa\", \"Ordine\", \"Tracciato\", \"Ordinamento\", "
                            "\"Selezione\") VALUES (?, ?, ?, ?, ?, ?)"),
             {id, QStringLiteral("Test %1").arg(id), id, templateFile, sorting, kind});
}

inline void addJournalRow(const TempDataDir& dir, const QString& day, const QString& name)
{
    dir.exec(QStringLiteral("INSERT INTO \"Giornale\" (\"Causale\", \"Data\", \"Descrizione\", \"Quantita\") "
                            "VALUES ('C', ?, ?, 1)"),
             {day, name});
}

// The print menu's entry for the catalogue row with this ID.
inline QAction* printEntry(TMainForm& form, int id)
{
    if (auto* menu = form.findChild<QMenu*>(QStringLiteral("Stampe1")))
        for (QAction* a : menu->actions())
            if (a->data().toInt() == id)
                return a;
    return nullptr;
}

// What the report showed and the state of the filters while it was shown.
struct Preview {
    bool shown = false;
    QString caption;
    QStringList lines;                          // the text lines of every page, in order
    std::optional<data::FilterMode> filterMode; // none: the preview was not shown
    bool cardsFiltered = false;
    bool journalFiltered = false;
};

// The cards the report reads now: the print run's own view of them while it
// runs, the cellar's own otherwise.
inline db::Table& reportCards(CellarContext& form)
{
    for (report::DataSet* set : form.reportComponent().dataSets())
        if (auto* cards = dynamic_cast<TableDataSet*>(set); cards && set->name() == QLatin1String("Schede"))
            return cards->table();
    return form.cards();
}

inline ScriptedModal::Script capture(Preview& preview, CellarContext& form)
{
    return [&preview, &form](QDialog& dialog) {
        auto* window = qobject_cast<report::PreviewWindow*>(&dialog);
        QVERIFY2(window, "the preview was expected");
        preview.shown = true;
        preview.caption = window->windowTitle();
        for (const auto& page : window->report().pages)
            preview.lines += page.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        preview.filterMode = form.cardFilterMode();
        preview.cardsFiltered = reportCards(form).filtered();
        preview.journalFiltered = form.journal().filtered();
        dialog.reject();
    };
}

inline ScriptedModal::Script capture(Preview& preview, TMainForm& form) { return capture(preview, form.context()); }

// Confirms the selection window after `setUp` has set its controls.
inline ScriptedModal::Script confirm(std::function<void(TSelezioneForm&)> setUp = {})
{
    return [setUp](QDialog& dialog) {
        auto* window = qobject_cast<TSelezioneForm*>(&dialog);
        QVERIFY2(window, "the selection window was expected");
        if (setUp)
            setUp(*window);
        window->confirmButton->click();
    };
}

inline QStringList cardsInOrder(db::Table& cards)
{
    QStringList names;
    for (cards.first(); !cards.eof(); cards.next())
        names << cards.field("Descrizione").asString();
    return names;
}

}
