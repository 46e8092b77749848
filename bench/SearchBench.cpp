// The card window shown with its list: the search (Enter in the box, the list
// read again and repainted) against a scan of the joined and folded texts in
// memory; and re-sorting the list, against the same ORDER BY of the IDs.
#include "BareSqlite.h"
#include "InMemoryScan.h"
#include "Measure.h"
#include "ProgramSeams.h"
#include "Scenarios.h"

#include "cards/EnocellForm.h"
#include "db/Collation.h"
#include "db/DateValue.h"
#include "movements/InOutForm.h"
#include "movements/StockMovement.h"
#include "shell/MainForm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTest>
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

// The search in the card window as the user runs it: the text in the box,
// Enter, the list read again and repainted.
void searchPass(TfrmEnocell& window, const InMemoryScan& scan, const Cellar& cellar, const QString& text,
                Results& results)
{
    db::Table& cards = window.context().Schede;
    QLineEdit* box = window.ricerca;
    int shown = -1;
    qint64 counted = -2;
    InTurn f;
    for (int i = 0; i <= kRuns; ++i) {
        // From the whole list each time: the same text again would only
        // look through the cards it found.
        box->clear();
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
        box->setText(text);
        const Cost p = measured([&] {
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::processEvents();
        });
        shown = cards.recordCount();
        const Cost b = measured([&] { counted = scan.count(text); });
        if (i > 0) {
            f.program.add(p);
            f.bare.add(b);
        }
    }
    std::printf("  \"%s\": %d cards (in-memory scan %lld)\n", qPrintable(text), shown, counted);
    if (shown != counted)
        results.addProblem(QStringLiteral("search \"%1\" on %2: the program lists %3 cards, the scan counts %4")
                               .arg(text, cellar.size())
                               .arg(shown)
                               .arg(counted));
    results.add({QStringLiteral("2"),
                 QStringLiteral("Search in the card window (Enter), \"%1\": list read again and repainted").arg(text),
                 cellar.size(), QStringLiteral("ms"), f.program.median(), f.bare.median(),
                 QStringLiteral("a scan of the fifteen search fields of every card, joined and folded beforehand in "
                                "memory, counting those that hold the folded text with the substring search the "
                                "program runs (eight characters at a time)"),
                 Result::Target::Below, 20, QStringLiteral("median of %1").arg(kRuns)});
}

void resort(TfrmEnocell& window, BareSqlite& bare, const Cellar& cellar, const QStringList& columns,
            const QStringList& other, Results& results)
{
    db::Table& cards = window.context().Schede;
    window.ricerca->clear();
    QTest::keyClick(window.ricerca, Qt::Key_Return);
    const QString select = QStringLiteral("SELECT ID FROM \"Schede\" ORDER BY ") + orderBy(columns);
    Figures program, baseline;
    qint64 rows = 0;
    for (int i = 0; i <= kRuns; ++i) {
        cards.setSortedBy(other); // from another order each time
        QCoreApplication::processEvents();
        const Cost p = measured([&] {
            cards.setSortedBy(columns);
            QCoreApplication::processEvents();
        });
        const Cost b = measured([&] { rows = bare.readToEnd(select); });
        if (i > 0) {
            program.add(p);
            baseline.add(b);
        }
    }
    if (rows != cards.recordCount())
        results.addProblem(QStringLiteral("re-sort on %1: %2 rows listed, %3 read bare")
                               .arg(cellar.size())
                               .arg(cards.recordCount())
                               .arg(rows));
    program.print(qPrintable(QStringLiteral("setSortedBy(%1)").arg(columns.join(QLatin1Char(',')))));
    baseline.print("bare ORDER BY, the IDs read to the end");
    results.add({QStringLiteral("3"),
                 QStringLiteral("Re-sort of the card list by %1, repainted").arg(columns.join(QStringLiteral(", "))),
                 cellar.size(), QStringLiteral("ms"), program.median(), baseline.median(),
                 QStringLiteral("`SELECT ID FROM Schede ORDER BY <the same keys> COLLATE ENOCELL, ID`, the IDs read "
                                "to the end (the program reads the same IDs and keeps the rows it holds)"),
                 Result::Target::RatioAtMost, 1.5, QStringLiteral("median of %1").arg(kRuns)});

    // The first re-sort after a card changed: a movement of the current card
    // each time, the re-sort against the same re-sort with nothing changed.
    Figures afterChange;
    for (int i = 0; i <= kRuns; ++i) {
        cards.setSortedBy(other);
        StockMovement m;
        m.kind = StockMovement::Kind::Load;
        m.quantity = 1;
        m.purchasePrice = 7.5;
        m.salePrice = 15;
        m.day = db::dayOnly(db::toDays(QDateTime::currentDateTime()));
        m.record(cards, window.context().giornale);
        QCoreApplication::processEvents();
        const Cost p = measured([&] {
            cards.setSortedBy(columns);
            QCoreApplication::processEvents();
        });
        if (i > 0)
            afterChange.add(p);
    }
    afterChange.print(
        qPrintable(QStringLiteral("after a movement, setSortedBy(%1)").arg(columns.join(QLatin1Char(',')))));
    results.add(
        {QStringLiteral("3"),
         QStringLiteral("First re-sort by %1 after a movement, repainted").arg(columns.join(QStringLiteral(", "))),
         cellar.size(), QStringLiteral("ms"), afterChange.median(), program.median(),
         QStringLiteral("the same re-sort with no card changed (the row above)"), Result::Target::RatioAtMost, 1.3,
         QStringLiteral("median of %1").arg(kRuns)});
}

}

void benchSearchAndSort(const Cellar& cellar, const QString& workDir, bool search, bool sort, Results& results)
{
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("search"));
    ProgramSeams seams(dir);
    if (!seams.start()) {
        results.addProblem(
            QStringLiteral("the program did not start on %1: %2").arg(cellar.size(), seams.takeMessages()));
        return;
    }
    BareSqlite bare(dir + QStringLiteral("/enocell.mdb"));
    const InMemoryScan scan(bare.handle());
    TfrmEnocell& window = *seams.program->frmEnocell;
    seams.modal.scripts << [&](QDialog&) {
        window.actElencoExecute();
        QCoreApplication::processEvents();
        if (search)
            for (const char* text : {"rosso", "barolo", "d’alba", "riserva 2", "Ξινόμαυρο"})
                searchPass(window, scan, cellar, QString::fromUtf8(text), results);
        if (!sort)
            return;
        resort(window, bare, cellar, {QStringLiteral("Codice"), QStringLiteral("Descrizione")},
               {QStringLiteral("Descrizione")}, results);
        resort(window, bare, cellar, {QStringLiteral("Descrizione")},
               {QStringLiteral("Codice"), QStringLiteral("Descrizione")}, results);
        resort(window, bare, cellar, {QStringLiteral("Produttore"), QStringLiteral("Descrizione")},
               {QStringLiteral("Descrizione")}, results);
    };
    seams.program->MainForm->ArchivioClick();
    const QString messages = seams.takeMessages();
    if (!messages.isEmpty())
        results.addProblem(QStringLiteral("messages during the search benchmark: %1").arg(messages));
}

}
