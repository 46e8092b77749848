/*
 * Works the card window as a person would and checks three things: what the database holds
 * afterwards, which statements ran, and what the window shows. Each test opens a CardWindow on the
 * small cellar made by cellar(), acts inside the function given to open(), and looks at the stored
 * rows once that has returned. StatementTrace records the SQL of one step, and a scripted message
 * box answers the questions. The test that counts statements skips itself on the server.
 */
#include "CardWindow.h"
#include "StatementTrace.h"
#include "TestMain.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace {

// Two cards, so that one is left to show when the other goes. The Barolo has no stock, which lets
// it be deleted and makes a typed stock of 12 a change of exactly 12; tests that change or delete
// a card pick it by its code, B1.
void cellar(TempDataDir& dir)
{
    addCard(dir, {{"Codice", "B1"},
                  {"Descrizione", "Barolo"},
                  {"Anno", "2019"},
                  {"Prezzo_Acq", 20.0},
                  {"Prezzo_Ven", 45.0},
                  {"Collocazione", "A1"},
                  {"Quantita", 0}});
    addCard(dir, {{"Codice", "S1"}, {"Descrizione", "Soave"}, {"Prezzo_Acq", 5.0}, {"Quantita", 6}});
}

// The writes of the statements, each named by its first words and table.
QStringList writesOf(const QStringList& statements)
{
    // Anchored at the start and tied to a quoted table name, so BEGIN, COMMIT and SELECT give
    // nothing. An insert into the journal comes out as INSERT INTO "Giornale", the form the test's
    // rows expect.
    static const QRegularExpression write(QStringLiteral(R"(^(INSERT INTO|UPDATE|DELETE FROM) ("\w+"))"));
    QStringList writes;
    for (const QString& s : statements)
        if (const auto m = write.match(s); m.hasMatch())
            writes << m.captured(1) + u' ' + m.captured(2);
    return writes;
}

// Answers as scripted, and lets another terminal write while a question is up.
class BoxWhileAsking : public ScriptedMessageBox {
public:
    // May stay empty, in which case this is a plain scripted box.
    std::function<void()> meanwhile;
    bool show(Kind kind, const QString& caption, const QString& text, QWidget* parent) override
    {
        // Emptied before it is called, so it runs at the first question only, and not again should
        // it raise one itself. It runs before the answer is given: the window has already decided
        // to ask, but has not yet acted.
        if (kind == Kind::Question && meanwhile)
            std::exchange(meanwhile, nullptr)();
        return ScriptedMessageBox::show(kind, caption, text, parent);
    }
};

}

// What the card window's Confirm and Delete store, in how many statements,
// and how a card another terminal changed meanwhile fares.
class CardOperationsTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

public:
    explicit CardOperationsTest(bool onServer) : m_onServer(onServer) {}

private slots:
    // Each is its own writes alone: nothing read before to place the card,
    // nothing read again after, a transaction only around two writes; the
    // window then shows what was stored without reading it.
    void eachChangeIsItsOwnWritesAlone_data()
    {
        // The change's name also steers the test: those starting with "new" add a card, and those
        // ending in "stock" type a quantity.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("shownPosition"); // on the card page afterwards
        const QString card = R"("Schede")", journal = R"("Giornale")";
        QTest::newRow("new card") << "new" << QStringList{"INSERT INTO " + card} << "C9";
        QTest::newRow("new card with stock")
            << "new with stock" << QStringList{"INSERT INTO " + card, "INSERT INTO " + journal} << "C9";
        QTest::newRow("changed card") << "changed" << QStringList{"UPDATE " + card} << "C9";
        // The position is not touched here, so the page must still show the one from cellar().
        QTest::newRow("changed stock") << "stock" << QStringList{"UPDATE " + card, "INSERT INTO " + journal} << "A1";
        QTest::newRow("unchanged card") << "unchanged" << QStringList() << "A1";
        QTest::newRow("deleted card") << "deleted" << QStringList{"DELETE FROM " + card} << "";
    }
    void eachChangeIsItsOwnWritesAlone()
    {
        // The rest of this test, the stored values included, is therefore checked on the file
        // alone.
        if (m_onServer)
            QSKIP("the statements are counted on the file");
        QFETCH(QString, change);
        QFETCH(QStringList, writes);
        QFETCH(QString, shownPosition);
        CardWindow w(cellar, m_onServer);
        w.run.box.answers = {true}; // the question before a delete
        QStringList statements, afterwards;
        w.open([&](TfrmEnocell&) {
            QVERIFY(w.cards().locate("Codice", "B1"));
            if (change == "deleted") {
                // Made after the card was found, so that the search is not counted with the
                // delete.
                StatementTrace trace(w.run.main().context().database());
                w.click("btnDelete");
                statements = trace.readsAndWrites();
                // A second trace for the checks that follow: if the window had to read the
                // database to show its fields, the statements would turn up here.
                StatementTrace after(w.run.main().context().database());
                // With the Barolo gone, the page has moved to the remaining card.
                QCOMPARE(w.text("EditDESCRIZION"), QStringLiteral("Soave"));
                afterwards = after.readsAndWrites();
                // Leaves only the function given to open(); the checks after it still run for the
                // delete.
                return;
            }
            w.click(change.startsWith("new") ? "btnNew" : "btnModify");
            if (change.startsWith("new")) {
                w.type("EditCODICE", "N1");
                w.type("EditDESCRIZION", "Nebbiolo");
            }
            if (change != "stock" && change != "unchanged")
                w.type("DBEdit9", "C9");
            if (change == "new with stock" || change == "stock")
                w.type("EditGiacenza", "12");
            // Starts once the fields are filled in, so that only what Confirm does is recorded.
            StatementTrace trace(w.run.main().context().database());
            w.click("btnConferma");
            statements = trace.readsAndWrites();
            StatementTrace after(w.run.main().context().database());
            QCOMPARE(w.text("DBEdit9"), shownPosition);
            // A card without stock shows an empty field, not a 0.
            QCOMPARE(w.text("EditGiacenza"), change.endsWith("stock") ? QStringLiteral("12") : QString());
            afterwards = after.readsAndWrites();
        });
        QCOMPARE(w.errors(), QStringList());
        const QString all = statements.join('\n');
        QCOMPARE(writesOf(statements), writes);
        // BEGIN and COMMIT are the two extra statements. A new card with stock makes 2 writes and
        // so 4 statements, a changed card 1, an unchanged one 0; since the writes were matched
        // above, an equal total leaves no room for a read.
        const int transaction = writes.size() > 1 ? 2 : 0;
        QVERIFY2(statements.size() == writes.size() + transaction, qPrintable(all));
        if (transaction) {
            QVERIFY2(statements.first().startsWith("BEGIN") && statements.last() == "COMMIT", qPrintable(all));
        }
        QVERIFY2(afterwards.isEmpty(), qPrintable(afterwards.join('\n')));

        // From the two cards of cellar(): one after a delete, three after a new card, two
        // otherwise.
        const int cards = change == "deleted" ? 1 : change.startsWith("new") ? 3 : 2;
        QCOMPARE(w.cardCount(), cards);
        if (change.startsWith("new"))
            QCOMPARE(w.stored(R"(SELECT "Collocazione" FROM "Schede" WHERE "Codice" = 'N1')").toString(), "C9");
        // The price was not typed, so finding it beside the new position shows that the update
        // left it alone.
        if (change == "changed")
            QCOMPARE(w.stored(R"(SELECT "Collocazione" || ' ' || "Prezzo_Ven" FROM "Schede" WHERE "Codice" = 'B1')")
                         .toString(),
                     "C9 45.0");
        // Both changes of stock go from nothing to 12, so their journal line is known by that
        // quantity; the other changes must leave no such line.
        const int corrections = w.stored(R"(SELECT count(*) FROM "Giornale" WHERE "Quantita" = 12)").toInt();
        QCOMPARE(corrections, change.endsWith("stock") ? 1 : 0);
    }

    // What a person changes of each kind (a text, a number emptied, a date,
    // a tick) is what the change writes; the rest of the card stays.
    void everyKindOfFieldChangedIsStored()
    {
        // Holds the default locale of this moment; the guard below puts it back even when a failed
        // check returns early, so that later tests do not run in Italian.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        CardWindow w(cellar, m_onServer);
        w.open([&](TfrmEnocell&) {
            QVERIFY(w.cards().locate("Codice", "B1"));
            w.click("btnModify");
            w.type("EditZona", "Langhe");
            // An emptied number must be stored as NULL, not as 0, which the isNull() check below
            // tells apart.
            w.type("EditPrezzoAcq", "");
            // Eight digits read as day, month and year: 30 06 2030 is stored as 2030-06-30. Only
            // the first ten characters are compared, so a time after the date does not matter.
            w.type("EditScadenza", "30062030");
            QTest::mouseClick(w.find<QAbstractButton>("Editcarta"), Qt::LeftButton);
            w.click("btnConferma");
        });
        QCOMPARE(w.errors(), QStringList());
        const QString card = R"( FROM "Schede" WHERE "Codice" = 'B1')";
        QCOMPARE(w.stored(R"(SELECT "Zona")" + card).toString(), QStringLiteral("Langhe"));
        QVERIFY(w.stored(R"(SELECT "Prezzo_Acq")" + card).isNull());
        QCOMPARE(w.stored(R"(SELECT "Scadenza")" + card).toString().left(10), QStringLiteral("2030-06-30"));
        QVERIFY(w.stored(R"(SELECT "Incarta")" + card).toBool());
        // These two and the sales price were not edited and must still be as cellar() wrote them.
        QCOMPARE(w.stored(R"(SELECT "Descrizione" || ' ' || "Anno")" + card).toString(), QStringLiteral("Barolo 2019"));
        QCOMPARE(w.stored(R"(SELECT "Prezzo_Ven")" + card).toDouble(), 45.0);
    }

    // A card with no stock when the person asked to delete it, into which
    // another terminal has loaded bottles since, stays with its bottles;
    // one deleted there meanwhile is said to be gone and leaves the list.
    void aDeleteGoesByTheCardAsStored_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("cardsLeft");
        // The number of cards left also tells the test which case it is in: 2 means the delete was
        // refused, 1 that the card was already gone.
        QTest::newRow("bottles loaded") << R"(UPDATE "Schede" SET "Quantita" = 5 WHERE "Codice" = 'B1')"
                                        << "still has bottles in stock" << 2;
        QTest::newRow("card deleted") << R"(DELETE FROM "Schede" WHERE "Codice" = 'B1')"
                                      << "had already deleted this record" << 1;
    }
    void aDeleteGoesByTheCardAsStored()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, told);
        QFETCH(int, cardsLeft);
        CardWindow w(cellar, m_onServer);
        BoxWhileAsking box;
        box.answers = {true};
        // Writes straight to the database while the question is up, so the window still holds the
        // card without bottles when the yes arrives.
        box.meanwhile = [&] { w.run.dir.exec(meanwhile); };
        MessageBox::install(&box);
        // Made after box and so destroyed before it: the window's own box is installed again
        // before this one ceases to exist.
        const auto restore = qScopeGuard([&] { MessageBox::install(&w.run.box); });
        w.open([&](TfrmEnocell&) {
            QVERIFY(w.cards().locate("Codice", "B1"));
            w.click("btnDelete");
            // The window's own list is checked here, the stored table after the window has closed.
            QCOMPARE(w.cards().recordCount(), cardsLeft);
            if (cardsLeft == 2) // the card as it refused
                QCOMPARE(w.text("EditGiacenza"), QStringLiteral("5"));
        });
        QStringList errors;
        // The box also keeps the question it was asked, so the errors are picked out; there must
        // be exactly one.
        for (const auto& shown : box.shown)
            if (shown.kind == MessageBox::Kind::Error)
                errors << shown.text;
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(told), qPrintable(errors.first()));
        QCOMPARE(w.stored(R"(SELECT count(*) FROM "Schede")").toInt(), cardsLeft);
        // The refused delete must also leave the other terminal's 5 bottles in place.
        if (cardsLeft == 2)
            QCOMPARE(w.stored(R"(SELECT "Quantita" FROM "Schede" WHERE "Codice" = 'B1')").toDouble(), 5.0);
    }
};

// Q_OBJECT in a source file needs its moc output included after the class, hence the line that
// follows.
ENOCELL_TEST_ON_BOTH_ENGINES(CardOperationsTest)
#include "CardOperationsTest.moc"
