// Times the load and unload window's search over a large cellar: each keystroke
// in the search box re-filters the card list and counts what passes. Prints
// the figures; the target is under 50 ms a keystroke with 100,000 cards.
//
//   bench_movements [cards]     (default 100000)
#include "CellarGenerator.h"
#include "Keystrokes.h"
#include "Measure.h"

#include "context/CellarContext.h"
#include "core/Clock.h"
#include "data/CardColumns.h"
#include "data/CardFilter.h"
#include "data/DataDirectorySetup.h"
#include "db/Table.h"
#include "movements/InOutForm.h"
#include "os/MessageBox.h"
#include "os/Modal.h"
#include "shell/MainForm.h"
#include "shell/Program.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using bench::Figures;
using bench::measured;
using bench::timed;
using bench::typeAndErase;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cards = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    DataDirectorySetup().make(dir.path(), false);
    std::printf("Generating %d cards (seed 20260314)...\n", cards);
    const double generating = timed([&] { generateCards(dir.filePath("enocell.mdb"), cards, 20260314u); });
    std::printf("  generated in %.0f ms\n", generating);

    FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 30)));
    ScriptedMessageBox messages;
    ScriptedModal modal;
    Clock::install(&clock);
    MessageBox::install(&messages);
    Modal::install(&modal);
    QDir::setCurrent(dir.path());
    int status = 0;
    {
        Program program;
        const double starting = timed([&] { program.start(); });
        std::printf("  program started in %.0f ms\n", starting);

        Figures typing, erasing, oneLetter, noMatch, completing, tableOnly, tableUnfiltered, passThrough, readingFields,
            opening;
        std::vector<int> counts;
        modal.scripts << [&](QDialog& shown) {
            auto& window = static_cast<TfrmInOut&>(shown);
            QLineEdit* box = window.ckdescrizione;
            box->setFocus();
            QCoreApplication::processEvents();
            // Narrowing down to one wine, then widening again.
            for (const QString& text : {QStringLiteral("barolo cannubi"), QStringLiteral("etna rosso riserva"),
                                        QStringLiteral("ca' del bosco"), QStringLiteral("rbera d'al")})
                typeAndErase(box, text, typing, erasing, [&, typed = qsizetype(0)](const QString& now) mutable {
                    // Counted while typing only, not while erasing.
                    if (text.startsWith(QLatin1String("barolo")) && now.size() > typed)
                        counts.push_back(program.MainForm->context().cards().recordCount());
                    typed = now.size();
                });
            // One letter that most cards hold, and texts that none hold.
            for (int i = 0; i < 20; ++i) {
                Figures unused;
                typeAndErase(box, QStringLiteral("a"), oneLetter, unused);
                typeAndErase(box, QStringLiteral("q"), noMatch, unused);
            }
            // The key that completes "barolo", again and again: the whole window's
            // work for one text, to set beside the table's part alone below.
            QTest::keyClicks(box, QStringLiteral("barol"));
            for (int i = 0; i < 30; ++i) {
                completing.add(measured([&] {
                    QTest::keyClicks(box, QStringLiteral("o"));
                    QCoreApplication::processEvents();
                }));
                QTest::keyClick(box, Qt::Key_Backspace);
            }
            // The table's part alone: re-reading the list through the filter and
            // counting it, without the window or the grid (the text given to the
            // window's filter as typing gives it, the window's narrowing untimed).
            box->setText(QStringLiteral("barolo"));
            db::Table& schede = program.MainForm->context().cards();
            for (int i = 0; i < 30; ++i)
                tableOnly.add(measured([&] {
                    schede.first();
                    (void)schede.recordCount();
                }));
            CellarContext& context = program.MainForm->context();
            data::CardFilter everyCard(data::FilterMode::None);
            context.attachCardFilter(everyCard);
            for (int i = 0; i < 30; ++i)
                tableUnfiltered.add(measured([&] { schede.first(); }));
            // Where a filtered pass spends its time: the same pass with stand-in
            // predicates that do less and less of the real one's work. They are
            // taken off afterwards, the window's own filter with them.
            std::vector<int> searchColumns;
            for (const char* name : data::kSearchFields)
                searchColumns.push_back(schede.columnIndex(QLatin1String(name)));
            schede.setRecordFilter([](db::Table&) { return true; });
            for (int i = 0; i < 30; ++i)
                passThrough.add(measured([&] { schede.first(); }));
            schede.setRecordFilter([&](db::Table& t) {
                int present = 0;
                for (int column : searchColumns)
                    present += t.currentValue(column).isNull() ? 0 : 1;
                return present >= 0;
            });
            for (int i = 0; i < 30; ++i)
                readingFields.add(measured([&] { schede.first(); }));
            context.detachCardFilter(everyCard);
            box->clear();
            schede.first();
        };
        opening.add(measured([&] { program.MainForm->MovimentiClick(); }));

        std::printf("\nKeystrokes in the search box over %d cards (each: re-filter, count, grid repaint)\n", cards);
        typing.print("typing a wine's name, one key at a time");
        erasing.print("Backspace back to an empty box");
        oneLetter.print("one common letter ('a')");
        noMatch.print("a letter no card holds ('q')");
        completing.print("the key that completes \"barolo\"");
        std::printf("  cards listed while typing \"barolo cannubi\":");
        for (int n : counts)
            std::printf(" %d", n);
        std::printf("\n\nThe card table alone\n");
        tableOnly.print("first() + recordCount(), movement search, \"barolo\"");
        tableUnfiltered.print("first(), no filter mode (every card passes)");
        passThrough.print("first(), a predicate that only says yes");
        readingFields.print("first(), a predicate reading the 15 fields");
        std::printf("\nOpening, searching and closing the window once: %.0f ms\n", opening.at(1.0));

        Figures all = typing;
        for (const Figures* f : {&erasing, &oneLetter, &noMatch})
            all.append(*f);
        const double worst = all.at(1.0);
        std::printf("\nWorst keystroke %.2f ms: %s the 50 ms target\n", worst, worst < 50 ? "within" : "OVER");
        double load[1] = {0};
        if (getloadavg(load, 1) == 1)
            std::printf("(machine load average %.1f over %d processors while measuring)\n", load[0],
                        QThread::idealThreadCount());
        if (!messages.shown.isEmpty()) {
            std::printf("Messages shown during the run:\n");
            for (const auto& m : messages.shown)
                std::printf("  %s\n", qPrintable(m.text));
            status = 1;
        }
    }
    Modal::install(nullptr);
    MessageBox::install(nullptr);
    Clock::install(nullptr);
    return status;
}
