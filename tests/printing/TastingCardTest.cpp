/*
 * Checks that printTastingCard prints the current card alone and leaves the table as it found it,
 * and that it fails with an AppError when its template is gone. The main test sets up filter,
 * search and current row, notes row and count, prints through a scripted preview and then compares
 * the same values again.
 */
#include "OpenCellar.h"
#include "PrintTesting.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "printing/TastingCard.h"
#include "report/Report.h"

#include <QTest>

// The tasting card prints the card on screen with the card window's search
// and order as they are, and changes neither.
class TastingCardTest : public QObject {
    Q_OBJECT
private slots:
    // "barbera" leaves two of the three cards and an empty search leaves all three. The card
    // chosen in either row is not the first one added, so printing simply the first card would
    // fail.
    void printsTheCardShown_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("card");
        QTest::newRow("no search text") << ""
                                        << "Dolcetto d'Alba";
        QTest::newRow("with a search text") << "barbera"
                                            << "Barbera d'Asti";
    }
    void printsTheCardShown()
    {
        QFETCH(QString, search);
        QFETCH(QString, card);
        OpenCellar running([](TempDataDir& dir) {
            addCard(dir, {{"Descrizione", "Barbera d'Alba"}, {"Produttore", "Vietti"}});
            addCard(dir, {{"Descrizione", "Barbera d'Asti"}, {"Produttore", "Braida"}});
            addCard(dir, {{"Descrizione", "Dolcetto d'Alba"}, {"Produttore", "Mascarello"}});
        });
        CellarContext& form = running.context;
        db::Table& cards = form.cards();
        // As the wine-card window holds the table while it is shown.
        data::CardFilter searchFilter(data::FilterMode::CardSearch);
        searchFilter.setSearchText(search);
        form.attachCardFilter(searchFilter);
        cards.setFiltered(true);
        // Turning the filter on changes which rows are visible, so the position is set after it
        // and the row number noted below counts within the filtered rows.
        cards.first();
        QVERIFY(cards.locate("Descrizione", card));
        const int row = cards.currentRow();
        const int shown = cards.recordCount();
        QCOMPARE(shown, search.isEmpty() ? 3 : 2);

        printing_test::Preview p;
        running.modal.scripts = {printing_test::capture(p, form)};
        printTastingCard(form);
        QVERIFY(running.box.shown.isEmpty());
        QVERIFY(p.shown);
        QVERIFY2(p.lines.contains(card), qPrintable(p.lines.join(" | ")));
        // The other names must be missing even where the filter lets them through: the printout
        // holds one card, not the filtered list.
        for (const char* other : {"Barbera d'Alba", "Barbera d'Asti", "Dolcetto d'Alba"})
            if (card != QLatin1String(other))
                QVERIFY2(!p.lines.contains(QLatin1String(other)), other);
        QCOMPARE(p.caption, QStringLiteral("Enocell print preview"));
        QVERIFY(form.reportComponent().fileName().endsWith("scheda.frf"));
        // Nothing set or put back.
        QCOMPARE(form.cardFilterMode(), data::FilterMode::CardSearch);
        QVERIFY(cards.filtered());
        // A report that walked the table itself would leave it on another row, and one that
        // changed the filter would alter the count compared next.
        QCOMPARE(cards.currentRow(), row);
        QCOMPARE(cards.recordCount(), shown);
    }

    void aMissingTemplateIsReported()
    {
        OpenCellar running;
        QFile::remove(running.dir.file("scheda.frf"));
        // Makes sure no other copy of the template can be found, as printing would then succeed
        // and the test would prove nothing.
        QVERIFY(report::Report::locate("scheda.frf").isEmpty());
        QVERIFY_THROWS_EXCEPTION(AppError, printTastingCard(running.context));
        // The error must come before a preview opens, so no dialog may have been shown.
        QVERIFY(running.modal.shown.isEmpty());
    }
};

ENOCELL_TEST(TastingCardTest)

#include "TastingCardTest.moc"
