// The inventory list over a cellar: the template loaded and translated as the
// print run does, then prepared through the cellar's report component
// with the program's datasets (the selection filter mode, nothing selected), and the
// prepared pages exported to PDF. The baselines read the same columns in the
// same order and sum them; and draw those rows with a plain QPdfWriter, as
// many to a page as the program's pages hold, with the sums at the end.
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
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <array>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>

namespace bench {
namespace {

// The inventory's rows drawn as plain code would: a title and the column
// heads on every page, a line of eight texts a card, the page's number, the
// sums after the last card.
void plainPdf(sqlite3* handle, const QString& rowsSql, int rowsPerPage, int pages, const QString& path)
{
    // The painter is declared after the writer and so destroyed first, which ends the painting
    // while the writer still exists.
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Set before the painter begins, since the positions below count in these units: at 300 to the
    // inch, 1800 lies six inches from the left of the painting area.
    pdf.setResolution(300);
    QPainter painter(&pdf);
    QFont font = painter.font();
    font.setPointSizeF(8);
    painter.setFont(font);
    const QLocale italian(QLocale::Italian);
    // One and a half font heights; the vertical positions are multiples of this.
    const int line = painter.fontMetrics().height() * 3 / 2;
    const std::array<int, 8> x = {0, 250, 1100, 1650, 1800, 1950, 2150, 2350};
    auto heads = [&](int page) {
        painter.drawText(0, line, QStringLiteral("Inventario"));
        painter.drawText(1800, line, QStringLiteral("Pagina %1 di %2").arg(page).arg(pages));
        const QStringList names = {"Codice", "Descrizione", "Produttore", "Anno",
                                   "Q.tà",   "Acquisto",    "Vendita",    "Valore"};
        for (int c = 0; c < 8; ++c)
            painter.drawText(x[size_t(c)], 3 * line, names.at(c));
    };
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = rowsSql.toUtf8();
    sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr);
    int page = 1, onPage = 0;
    double bottles = 0, value = 0;
    // The first page exists once the painter has begun, so it gets its heads here and not through
    // newPage().
    heads(page);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Tested before a row is drawn, not after, so that a full last page does not open another
        // one without cards.
        if (onPage == rowsPerPage) {
            pdf.newPage();
            heads(++page);
            onPage = 0;
        }
        const int y = (5 + onPage++) * line;
        for (int c = 0; c < 4; ++c)
            painter.drawText(x[size_t(c)], y,
                             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                               sqlite3_column_bytes(st, c)));
        // Column 4, the quantity, is written without decimals, the three amounts with two. A null
        // number reads as 0.
        for (int c = 4; c < 8; ++c)
            painter.drawText(x[size_t(c)], y, italian.toString(sqlite3_column_double(st, c), 'f', c == 4 ? 0 : 2));
        // Summed from the rows as they pass, so the totals need no second query.
        bottles += sqlite3_column_double(st, 4);
        value += sqlite3_column_double(st, 7);
    }
    sqlite3_finalize(st);
    const int y = (6 + onPage) * line;
    painter.drawText(x[0], y, QStringLiteral("Totale"));
    painter.drawText(x[4], y, italian.toString(bottles, 'f', 0));
    painter.drawText(x[7], y, italian.toString(value, 'f', 2));
}

}

// Times preparing, exporting and the plain drawing one after the other over the same cellar file.
// The order matters: the export needs the prepared report, and the plain drawing needs its page
// count to spread the cards alike.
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
    report::Report& report = main.context().reportComponent();
    report.setTitle(main.context().traduci(report.title()));
    report.loadFromFile(main.context().dataDir() + QStringLiteral("inventario.frf"));
    // Can only follow the loading, since it goes through the texts that the template brought in.
    translateTemplate(report, [&main](const QString& text) { return main.context().traduci(text); });
    // A local object that stays attached through the timed runs and is detached below, before it
    // goes out of scope.
    data::CardFilter everyCard(data::FilterMode::Selection); // nothing selected
    main.context().attachCardFilter(everyCard);
    main.context().cards().setFiltered(true);
    setUpReport(main.context());

    BareSqlite bare(dir + QStringLiteral("/enocell.mdb"));
    // The order of the columns is what plainPdf() relies on: four texts, then four numbers, the
    // value last. coalesce makes the value of a card without quantity or price 0 instead of null.
    const QString rows = QStringLiteral(
                             "SELECT \"Codice\", \"Descrizione\", \"Produttore\", \"Anno\", \"Quantita\", "
                             "\"Prezzo_Acq\", \"Prezzo_Ven\", coalesce(\"Quantita\",0)*coalesce(\"Prezzo_Acq\",0) "
                             "FROM \"Schede\" ORDER BY \"Descrizione\" COLLATE %1, \"ID\"")
                             .arg(QLatin1String(db::kCollation));
    const QString sums = QStringLiteral(
        "SELECT sum(\"Quantita\"), sum(coalesce(\"Quantita\",0)*coalesce(\"Prezzo_Acq\",0)), "
        "count(*) FROM \"Schede\"");
    report::PreparedReport prepared;
    // Each run overwrites the prepared report; the one left by the last run is exported below.
    const InTurn preparing = inTurn(
        kRuns, [&] { prepared = report.prepare(); },
        [&] {
            // The baseline takes two statements, one for the lines of the list and one for its
            // summary.
            bare.readToEnd(rows);
            bare.readToEnd(sums);
        });
    const QString pdf = dir + QStringLiteral("/inventario.pdf");
    const Figures exporting = repeated(kRuns, [&] { report::writePdf(prepared, pdf); });
    const int cards = int(bare.scalar(QStringLiteral("SELECT count(*) FROM \"Schede\"")));
    // At least 1, as the next line divides by it.
    const int pages = std::max(1, prepared.pageCount());
    // Rounded up so that the plain PDF needs no more pages than the program's: 1000 cards on 23
    // pages give 43.5, so 44 a page, and 22 full pages leave 32 cards for the last. An empty
    // cellar still gets 1.
    const int rowsPerPage = std::max(1, int(std::ceil(double(cards) / pages)));
    const QString plain = dir + QStringLiteral("/plain.pdf");
    const Figures drawing = repeated(kRuns, [&] { plainPdf(bare.handle(), rows, rowsPerPage, pages, plain); });
    // Undoes the set-up in reverse order, once the last timed use of the report is over.
    main.context().cards().setFiltered(false);
    main.context().detachCardFilter(everyCard);
    std::printf("  %d pages, PDF of %lld bytes\n", prepared.pageCount(), QFileInfo(pdf).size());
    preparing.program.print("prepare()");
    preparing.bare.print("bare rows and sums");
    exporting.print("writePdf");
    drawing.print("plain QPdfWriter");
    std::printf("  plain PDF of %lld bytes, %d rows a page\n", QFileInfo(plain).size(), rowsPerPage);

    const QString runs = QStringLiteral("median of %1").arg(kRuns);
    const QString what = QStringLiteral("the printed columns of every card in the list's order, read to the end, "
                                        "and the sums of the summary");
    results.add({QStringLiteral("7"), QStringLiteral("Inventory list prepared (%1 pages)").arg(prepared.pageCount()),
                 cellar.size(), QStringLiteral("ms"), preparing.program.median(), preparing.bare.median(), what,
                 Result::Target::None, 0, runs});
    // NAN takes the baseline's place: the plain drawing also reads the rows, so it is no match for
    // the export alone.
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
    // Preparing and exporting were timed in separate runs, so their medians are added: 400 ms and
    // 250 ms would give 650 ms against the limit of 1000. The plain drawing reads and draws in one
    // go and is therefore compared with the sum.
    results.add({QStringLiteral("7"), QStringLiteral("Inventory list prepared and exported to PDF"), cellar.size(),
                 QStringLiteral("ms"), preparing.program.median() + exporting.median(), drawing.median(),
                 QStringLiteral("the same rows read and drawn with a plain `QPdfWriter` (A4, eight texts a card, "
                                "as many cards a page as the program's pages hold, column heads and the page's "
                                "number on each, the sums at the end)"),
                 Result::Target::Below, 1000, runs});
    // Messages that came up during the work are reported as a problem beside the results, which
    // stay as they are.
    const QString messages = seams.takeMessages();
    if (!messages.isEmpty())
        results.addProblem(QStringLiteral("messages during the inventory benchmark: %1").arg(messages));
}

}
