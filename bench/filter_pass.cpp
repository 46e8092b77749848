// How long a full pass of the card filter takes over a large cellar: the
// table moved to its first card and counted, as the search boxes and the
// print run do, in each filter mode. Prints milliseconds; checks nothing.
//
//   bench_filter_pass [cards]      (default 100000)
#include "CellarGenerator.h"
#include "context/CellarContext.h"
#include "data/CardFilter.h"
#include "data/DataDirectorySetup.h"
#include "os/MessageBox.h"
#include "shell/MainForm.h"
#include "shell/Program.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Times are in milliseconds; shown is the card count of the last run.
struct Figure {
    double best;
    double median;
    int shown;
};

// Needs at least one run, as it reads the front of the sorted times. With the default 15 the
// median is element 7, the eighth time; with an even number it is the upper of the two middle
// ones.
Figure measure(db::Table& cards, int runs = 15)
{
    std::vector<double> ms;
    int shown = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        cards.first();
        // Counted inside the timed stretch, so each figure covers both the move to the first card
        // and the count.
        shown = cards.recordCount();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2], shown};
}

void printFigure(const char* what, const Figure& f)
{
    std::printf("%-44s %8.1f ms best %8.1f ms median %7d cards\n", what, f.best, f.median, f.shown);
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is no number becomes 0 in atoi and is raised to 1, so there is always a card to
    // generate.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    DataDirectorySetup().make(dir.path(), false);
    generateCards(dir.filePath(QStringLiteral("enocell.mdb")), count, 1);
    QDir::setCurrent(dir.path());
    ScriptedMessageBox box;
    // Installed before the program starts, so that a message at the start is collected and printed
    // below instead of waiting for a click.
    MessageBox::install(&box);

    QElapsedTimer startTimer;
    // Started before Program is constructed, so the figure covers its construction as well as
    // start().
    startTimer.start();
    Program program;
    program.start();
    std::printf("%d cards; start of the program (tables opened, rows read): %.0f ms\n", count,
                double(startTimer.nsecsElapsed()) / 1e6);
    for (const QString& text : box.texts())
        std::printf("message at start: %s\n", qPrintable(text));

    TMainForm& m = *program.MainForm;
    CellarContext& context = m.context();
    db::Table& cards = m.context().cards();
    printFigure("not filtered", measure(cards));
    // Filtering is switched on before a filter is attached, which gives a baseline to set the real
    // filters' cost against. It stays on for all the passes that follow.
    cards.setFiltered(true);
    printFigure("filtered, no filter attached", measure(cards));
    // Each user's filter, given its texts as the windows give them.
    data::CardFilter everyCard(data::FilterMode::None);
    context.attachCardFilter(everyCard);
    printFigure("filtered, a filter that takes every card", measure(cards));

    data::CardFilter cardSearch(data::FilterMode::CardSearch);
    context.attachCardFilter(cardSearch);
    // The texts range from an empty box through one word and several words to one meant to match
    // nothing, then a single letter; the count printed beside each time tells how many cards
    // passed.
    for (const char* text : {"", "rosso", "barolo cannubi 4", "nothing like this", "e"}) {
        cardSearch.setSearchText(QString::fromUtf8(text));
        printFigure(qPrintable(QStringLiteral("card search, \"%1\"").arg(QString::fromUtf8(text))), measure(cards));
    }

    data::CardFilter movementSearch(data::FilterMode::MovementSearch);
    context.attachCardFilter(movementSearch);
    movementSearch.setSearchText(QStringLiteral("Nebbiolo"));
    printFigure("movement search, \"nebbiolo\"", measure(cards));

    data::CardFilter selection(data::FilterMode::Selection);
    context.attachCardFilter(selection);
    data::CardSelection chosen;
    chosen.gruppo = QStringLiteral("Rossi");
    selection.setSelection(chosen);
    printFigure("selection, group \"Rossi\"", measure(cards));
    // The group set above stays in chosen, so this pass asks for group, producer and wine list
    // together.
    chosen.produttore = QStringLiteral("Vietti");
    chosen.onlyWineList = true;
    selection.setSelection(chosen);
    printFigure("selection, group, producer, wine list only", measure(cards));

    // Detached while both still exist: selection is declared after program and so is destroyed
    // before it.
    context.detachCardFilter(selection);
    cards.setFiltered(false);
    MessageBox::install(nullptr);
    return 0;
}
