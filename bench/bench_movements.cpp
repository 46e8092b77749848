// Times the load and unload window's search over a large cellar: each keystroke
// in the search box re-filters the card list and counts what passes. Prints
// the figures; the target is under 50 ms a keystroke with 100,000 cards.
//
//   bench_movements [cards]     (default 100000)
#include "CellarGenerator.h"

#include "data/DataDirectorySetup.h"
#include "db/Table.h"
#include "movements/InOutForm.h"
#include "os/Clock.h"
#include "shell/MainForm.h"
#include "shell/Program.h"
#include "widgets/MessageBox.h"
#include "widgets/Modal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    double at(double fraction) const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(fraction * double(sorted.size())))];
    }
    void print(const char* what) const
    {
        std::printf("  %-46s n=%3zu  median %7.2f ms  p90 %7.2f ms  max %7.2f ms\n", what, ms.size(), at(0.5),
                    at(0.9), at(1.0));
    }
};

double timed(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// Types `text` key by key into the box and then takes it away again with
// Backspace; every key is timed including the repaint that follows it.
void typeAndErase(QLineEdit* box, const QString& text, Figures& typing, Figures& erasing, std::vector<int>* counts)
{
    for (QChar c : text) {
        typing.add(timed([&] {
            QTest::keyClicks(box, QString(c));
            QCoreApplication::processEvents();
        }));
        if (counts)
            counts->push_back(mainForm().Schede.recordCount());
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        erasing.add(timed([&] {
            QTest::keyClick(box, Qt::Key_Backspace);
            QCoreApplication::processEvents();
        }));
}

}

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

        Figures typing, erasing, oneLetter, noMatch, tableOnly, tableUnfiltered, opening;
        std::vector<int> counts;
        modal.scripts << [&](QDialog& shown) {
            auto& window = static_cast<TfrmInOut&>(shown);
            QLineEdit* box = window.ckdescrizione;
            box->setFocus();
            QCoreApplication::processEvents();
            // Narrowing down to one wine, then widening again.
            for (const QString& text : {QStringLiteral("barolo cannubi"), QStringLiteral("etna rosso riserva"),
                                        QStringLiteral("ca' del bosco"), QStringLiteral("rbera d'al")})
                typeAndErase(box, text, typing, erasing, text.startsWith("barolo") ? &counts : nullptr);
            // One letter that most cards hold, and texts that none hold.
            for (int i = 0; i < 20; ++i) {
                Figures unused;
                typeAndErase(box, QStringLiteral("a"), oneLetter, unused, nullptr);
                typeAndErase(box, QStringLiteral("q"), noMatch, unused, nullptr);
            }
            // The table's part alone: re-reading the list through the filter and
            // counting it, without the window or the grid.
            {
                const QSignalBlocker quiet(box);
                box->setText(QStringLiteral("barolo"));
            }
            db::Table& schede = mainForm().Schede;
            for (int i = 0; i < 30; ++i)
                tableOnly.add(timed([&] { schede.first(); (void)schede.recordCount(); }));
            mainForm().FilterMode = ' ';
            for (int i = 0; i < 30; ++i)
                tableUnfiltered.add(timed([&] { schede.first(); }));
            mainForm().FilterMode = 'M';
            {
                const QSignalBlocker quiet(box);
                box->clear();
            }
            schede.first();
        };
        opening.add(timed([&] { mainForm().MovimentiClick(); }));

        std::printf("\nKeystrokes in the search box over %d cards (each: re-filter, count, grid repaint)\n", cards);
        typing.print("typing a wine's name, one key at a time");
        erasing.print("Backspace back to an empty box");
        oneLetter.print("one common letter ('a')");
        noMatch.print("a letter no card holds ('q')");
        std::printf("  cards listed while typing \"barolo cannubi\":");
        for (int n : counts)
            std::printf(" %d", n);
        std::printf("\n\nThe card table alone\n");
        tableOnly.print("first() + recordCount(), mode 'M', \"barolo\"");
        tableUnfiltered.print("first(), mode ' ' (every card passes)");
        std::printf("\nOpening, searching and closing the window once: %.0f ms\n", opening.at(1.0));

        Figures all = typing;
        for (const Figures* f : {&erasing, &oneLetter, &noMatch})
            all.ms.insert(all.ms.end(), f->ms.begin(), f->ms.end());
        const double worst = all.at(1.0);
        std::printf("\nWorst keystroke %.2f ms: %s the 50 ms target\n", worst, worst < 50 ? "within" : "OVER");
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
