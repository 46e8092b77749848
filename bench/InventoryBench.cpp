// The inventory list over a cellar: the template loaded and translated as the
// print run does, then prepared through the cellar's report component
// with the program's datasets (the selection filter mode, nothing selected), and the
// prepared pages exported to PDF. The baseline reads the same columns in the
// same order and sums them.
#include "BareSqlite.h"
#include "Measure.h"
#include "ProgramSeams.h"
#include "Scenarios.h"

#include "db/Collation.h"
#include "printing/ReportSetup.h"
#include "printout/TemplateWalk.h"
#include "report/Outputs.h"
#include "shell/MainForm.h"

#include <QFileInfo>
#include <cstdio>

namespace bench {

void benchInventory(const Cellar& cellar, const QString& workDir, Results& results)
{
    constexpr int kRuns = 3;
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("inventory"));
    ProgramSeams seams(dir);
    if (!seams.start()) {
        results.addProblem(
            QStringLiteral("the program did not start on %1: %2").arg(cellar.size(), seams.takeMessages()));
        return;
    }
    TMainForm& main = *seams.program->MainForm;
    report::Report& report = main.frReport1;
    report.setTitle(main.traduci(report.title()));
    report.loadFromFile(main.DataDir + QStringLiteral("inventario.frf"));
    translateTemplate(report, [&main](const QString& text) { return main.traduci(text); });
    main.FilterMode = data::FilterMode::Selection;
    main.Schede.setFiltered(true);
    setUpReport(main.context());

    BareSqlite bare(dir + QStringLiteral("/enocell.mdb"));
    const QString rows = QStringLiteral(
                             "SELECT \"Codice\", \"Descrizione\", \"Produttore\", \"Anno\", \"Quantita\", "
                             "\"Prezzo_Acq\", \"Prezzo_Ven\", coalesce(\"Quantita\",0)*coalesce(\"Prezzo_Acq\",0) "
                             "FROM \"Schede\" ORDER BY \"Descrizione\" COLLATE %1, \"ID\"")
                             .arg(QLatin1String(db::kCollation));
    const QString sums = QStringLiteral(
        "SELECT sum(\"Quantita\"), sum(coalesce(\"Quantita\",0)*coalesce(\"Prezzo_Acq\",0)), "
        "count(*) FROM \"Schede\"");
    report::PreparedReport prepared;
    const InTurn preparing = inTurn(
        kRuns, [&] { prepared = report.prepare(); },
        [&] {
            bare.readToEnd(rows);
            bare.readToEnd(sums);
        });
    const QString pdf = dir + QStringLiteral("/inventario.pdf");
    const Figures exporting = repeated(kRuns, [&] { report::writePdf(prepared, pdf); });
    main.Schede.setFiltered(false);
    main.FilterMode = data::FilterMode::None;
    std::printf("  %d pages, PDF of %lld bytes\n", prepared.pageCount(), QFileInfo(pdf).size());
    preparing.program.print("prepare()");
    preparing.bare.print("bare rows and sums");
    exporting.print("writePdf");

    const QString runs = QStringLiteral("median of %1").arg(kRuns);
    const QString what = QStringLiteral("the printed columns of every card in the list's order, read to the end, "
                                        "and the sums of the summary");
    results.add({QStringLiteral("7"), QStringLiteral("Inventory list prepared (%1 pages)").arg(prepared.pageCount()),
                 cellar.size(), QStringLiteral("ms"), preparing.program.median(), preparing.bare.median(), what,
                 Result::Target::None, 0, runs});
    results.add({QStringLiteral("7"),
                 QStringLiteral("Inventory list exported to PDF (%1 KiB)").arg(QFileInfo(pdf).size() / 1024),
                 cellar.size(),
                 QStringLiteral("ms"),
                 exporting.median(),
                 NAN,
                 {},
                 Result::Target::None,
                 0,
                 runs});
    results.add({QStringLiteral("7"), QStringLiteral("Inventory list prepared and exported to PDF"), cellar.size(),
                 QStringLiteral("ms"), preparing.program.median() + exporting.median(), preparing.bare.median(), what,
                 Result::Target::Below, 1000, runs});
    const QString messages = seams.takeMessages();
    if (!messages.isEmpty())
        results.addProblem(QStringLiteral("messages during the inventory benchmark: %1").arg(messages));
}

}
