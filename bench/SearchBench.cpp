// The card table's full passes: the search in the card window (mode 'S') and
// in the movement window (mode 'M'), first card and record count, against one
// SELECT count(*) with the same predicate; and re-sorting the card list by a
// column title, against the same ORDER BY read to the end.
#include "BareSqlite.h"
#include "Measure.h"
#include "ProgramSeams.h"
#include "Scenarios.h"

#include "cards/EnocellForm.h"
#include "db/Collation.h"
#include "movements/InOutForm.h"
#include "shell/MainForm.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <cstdio>

namespace bench {
namespace {

constexpr int kRuns = 15;

QString orderBy(const QStringList& columns)
{
    QStringList keys;
    for (const QString& c : columns)
        keys << QStringLiteral("\"%1\" COLLATE %2").arg(c, QLatin1String(db::kCollation));
    return keys.join(QStringLiteral(", ")) + QStringLiteral(", \"ID\"");
}

void searchPass(ProgramSeams& seams, BareSqlite& bare, const Cellar& cellar, char mode, const QString& text,
                Results& results)
{
    TMainForm& main = *seams.program->MainForm;
    QLineEdit* box = mode == 'S' ? seams.program->frmEnocell->ricerca : seams.program->frmInOut->ckdescrizione;
    {
        // The movement window's box re-reads the list when it changes; here
        // only the timed pass below may read it.
        const QSignalBlocker quiet(box);
        box->setText(text);
    }
    main.FilterMode = mode;
    main.Schede.setFiltered(true);
    int shown = -1;
    qint64 counted = -2;
    const QString count = QStringLiteral("SELECT count(*) FROM \"Schede\" WHERE ") + bareSearchPredicate();
    const InTurn f = inTurn(
        kRuns,
        [&] {
            main.Schede.first();
            shown = main.Schede.recordCount();
        },
        [&] { counted = bare.scalar(count, {text}); });
    main.Schede.setFiltered(false);
    main.FilterMode = ' ';
    std::printf("  mode '%c', \"%s\": %d cards (bare count %lld)\n", mode, qPrintable(text), shown, counted);
    if (shown != counted)
        results.addProblem(QStringLiteral("search \"%1\" in mode '%2' on %3: the program lists %4 cards, the bare "
                                          "count is %5")
                               .arg(text, QString(QLatin1Char(mode)), cellar.size())
                               .arg(shown)
                               .arg(counted));
    const QString window = mode == 'S' ? QStringLiteral("card window ('S')") : QStringLiteral("movement window ('M')");
    results.add({QStringLiteral("2"),
                 QStringLiteral("Search pass, %1, \"%2\" (%3 found): first card and record count")
                     .arg(window, text, thousands(shown)),
                 cellar.size(), QStringLiteral("ms"), f.program.median(), f.bare.median(),
                 QStringLiteral("`SELECT count(*) FROM Schede WHERE instr(upper(coalesce(Codice,'')||…||coalesce(Note,'')), "
                                "upper(?)) > 0` over the fifteen search fields"),
                 Result::Target::RatioAtMost, 2.0, QStringLiteral("median of %1").arg(kRuns)});
}

void resort(ProgramSeams& seams, BareSqlite& bare, const Cellar& cellar, const QStringList& columns,
            const QStringList& other, Results& results)
{
    TMainForm& main = *seams.program->MainForm;
    // As in the card window: mode 'S' with an empty search box, filter on.
    seams.program->frmEnocell->ricerca->clear();
    main.FilterMode = 'S';
    main.Schede.setFiltered(true);
    const QString select = QStringLiteral("SELECT * FROM \"Schede\" ORDER BY ") + orderBy(columns);
    Figures program, baseline;
    qint64 rows = 0;
    for (int i = 0; i <= kRuns; ++i) {
        main.Schede.setSortedBy(other); // from another order each time
        const Cost p = measured([&] { main.Schede.setSortedBy(columns); });
        const Cost b = measured([&] { rows = bare.readToEnd(select); });
        if (i > 0) {
            program.add(p);
            baseline.add(b);
        }
    }
    if (rows != main.Schede.recordCount())
        results.addProblem(QStringLiteral("re-sort on %1: %2 rows listed, %3 read bare")
                               .arg(cellar.size())
                               .arg(main.Schede.recordCount())
                               .arg(rows));
    main.Schede.setFiltered(false);
    main.FilterMode = ' ';
    program.print(qPrintable(QStringLiteral("setSortedBy(%1)").arg(columns.join(QLatin1Char(',')))));
    baseline.print("bare ORDER BY read to the end");
    results.add({QStringLiteral("3"), QStringLiteral("Re-sort of the card list by %1").arg(columns.join(QStringLiteral(", "))),
                 cellar.size(), QStringLiteral("ms"), program.median(), baseline.median(),
                 QStringLiteral("`SELECT * FROM Schede ORDER BY <the same keys> COLLATE ENOCELL, ID`, every column "
                                "of every row read"),
                 Result::Target::RatioAtMost, 2.0, QStringLiteral("median of %1").arg(kRuns)});
}

}

void benchSearchAndSort(const Cellar& cellar, const QString& workDir, Results& results)
{
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("search"));
    ProgramSeams seams(dir);
    if (!seams.start()) {
        results.addProblem(QStringLiteral("the program did not start on %1: %2").arg(cellar.size(), seams.takeMessages()));
        return;
    }
    BareSqlite bare(dir + QStringLiteral("/enocell.mdb"));
    searchPass(seams, bare, cellar, 'S', QStringLiteral("rosso"), results);
    searchPass(seams, bare, cellar, 'S', QStringLiteral("barolo cannubi"), results);
    searchPass(seams, bare, cellar, 'M', QStringLiteral("nebbiolo"), results);
    resort(seams, bare, cellar, {QStringLiteral("Codice"), QStringLiteral("Descrizione")}, {QStringLiteral("Descrizione")},
           results);
    resort(seams, bare, cellar, {QStringLiteral("Descrizione")}, {QStringLiteral("Codice"), QStringLiteral("Descrizione")},
           results);
    const QString messages = seams.takeMessages();
    if (!messages.isEmpty())
        results.addProblem(QStringLiteral("messages during the search benchmark: %1").arg(messages));
}

}
