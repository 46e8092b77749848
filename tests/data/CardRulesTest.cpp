/*
 * Puts small seeded cellars through the card table's rules and checks what a caller, a grid or the
 * wine-card window then sees. Tests of the table alone build an OpenCellar and drive its cards;
 * tests of the lookup lists build a RunningProgram, where FormActivate fills the combo boxes and
 * posted cards add to them. Cards are seeded in a lambda handed to the fixture, so each data row
 * starts from a fresh cellar, and m_onServer tells the fixture which engine to use. A few checks
 * call the data functions directly, to separate an error in the rule from one in its wiring.
 */
#include "OpenCellar.h"
#include "RunningProgram.h"
#include "TestMain.h"

#include "cards/EnocellForm.h"
#include "core/Errors.h"
#include "data/CardValues.h"
#include "data/LookupList.h"
#include "db/DateValue.h"

#include <QComboBox>
#include <QTest>

namespace {

// Keeps the order of the box, so comparing the result checks sorting and duplicates as well as
// content.
QStringList itemsOf(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// Returns the result of the search so that callers can wrap it in QVERIFY; otherwise a failed
// search would let the test edit or delete whichever card happened to be current.
bool moveToCard(db::Table& cards, const QString& name) { return cards.locate(QStringLiteral("Descrizione"), name); }

}

// The rules of the card table: default markup, calculated fields and the
// delete guard on the cellar alone, whichever window writes a card; the upkeep
// of the wine-card window's lookup lists with the program running.
class CardRulesTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

public:
    explicit CardRulesTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void deleteAsksOnlyForAnEmptyCard_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("shown"); // token of the one message shown
        QTest::newRow("stock 0, Yes") << 0.0 << true << true << "[CONFERMA_CANCELLA]";
        QTest::newRow("stock 0, No") << 0.0 << false << false << "[CONFERMA_CANCELLA]";
        // Yes is on offer although a warning is expected: if the guard asked instead of refusing,
        // the card would go and the row would fail.
        QTest::newRow("stock -2") << -2.0 << true << false << "[CANCELLAZIONE_RIF]";
        // Half a bottle is still stock, so the guard may not cut the quantity down to a whole
        // number before comparing it with zero.
        QTest::newRow("stock 0.5") << 0.5 << true << false << "[CANCELLAZIONE_RIF]";
    }
    void deleteAsksOnlyForAnEmptyCard()
    {
        QFETCH(double, stock);
        QFETCH(bool, answer);
        QFETCH(bool, deleted);
        QFETCH(QString, shown);
        OpenCellar p(
            [&](TempDataDir& d) {
                // Barolo stands between two other cards, so a refused deletion that moved the
                // table to a neighbour would show in the last check.
                addCard(d, {{"Descrizione", "Amarone"}});
                addCard(d, {{"Descrizione", "Barolo"}, {"Quantita", stock}});
                addCard(d, {{"Descrizione", "Chianti"}});
            },
            m_onServer);
        db::Table& cards = p.context.cards();
        QVERIFY(moveToCard(cards, "Barolo"));
        // Answers are queued before remove(), which asks its question while it runs.
        p.box.answers = {answer};

        // A No and a refusal because of stock end alike: remove() throws Abort and does not return
        // normally, so a caller cannot mistake either for a deletion.
        if (deleted)
            cards.remove();
        else
            QVERIFY_THROWS_EXCEPTION(Abort, cards.remove());

        QCOMPARE(p.box.shown.size(), 1);
        const bool isQuestion = shown == "[CONFERMA_CANCELLA]";
        QCOMPARE(p.box.shown[0].kind, isQuestion ? MessageBox::Kind::Question : MessageBox::Kind::Warning);
        // The blanks around the token survive its translation.
        const QString padded = isQuestion ? "   " + shown + "    " : "   " + shown + "   ";
        QCOMPARE(p.box.shown[0].text, p.context.traduci(padded));
        // Without this line the comparison above would also pass if traduci handed every token
        // back untranslated.
        QVERIFY(p.box.shown[0].text != padded);
        // Counts in the database itself, while the next check counts the rows of the open table; a
        // deletion has to reach both. Of three seeded cards, 2 or 3 remain.
        QCOMPARE(p.dir.scalar("SELECT count(*) FROM \"Schede\" WHERE \"Descrizione\" = 'Barolo'").toInt(),
                 deleted ? 0 : 1);
        QCOMPARE(cards.recordCount(), deleted ? 2 : 3);
        if (!deleted)
            QCOMPARE(cards.field("Descrizione").asString(), QStringLiteral("Barolo"));
    }

    void prontoCountsWholeDaysFromNowWithItsTimeOfDay_data()
    {
        QTest::addColumn<QTime>("now"); // on 10 March 2026
        QTest::addColumn<QString>("due");
        QTest::addColumn<int>("pronto");
        // 9999 stands for a card without a due date, so it sorts after wines that are due within
        // any ordinary span.
        QTest::newRow("no due date") << QTime(9, 0) << QString() << 9999;
        // A date without a time means midnight: from 10 March 09:00 to 20 March 00:00 is 9 days
        // and 15 hours, and the part day is dropped.
        QTest::newRow("ten days ahead, at 09:00") << QTime(9, 0) << "2026-03-20" << 9;
        // From 10 March 18:00 back to 9 March 00:00 is -1.75 days. The result is -1, so the
        // fraction is cut towards zero; rounding down would give -2.
        QTest::newRow("yesterday, at 18:00") << QTime(18, 0) << "2026-03-09" << -1;
        QTest::newRow("tomorrow, at 09:00") << QTime(9, 0) << "2026-03-11" << 0;
        // Already nine hours past midnight, -0.375 days, yet still 0: a wine due today does not
        // count as overdue.
        QTest::newRow("today, at 09:00") << QTime(9, 0) << "2026-03-10" << 0;
        QTest::newRow("two days ago, at 00:00") << QTime(0, 0) << "2026-03-08" << -2;
        // Same time of day as now: exactly ten days, not nine and a bit.
        QTest::newRow("ten days ahead at 08:00:01, at 08:00:01") << QTime(8, 0, 1) << "2026-03-20 08:00:01" << 10;
        // 9 days, 23:59:59.999. Rounding to the nearest day, or dropping the milliseconds of the
        // clock, would turn this into 10.
        QTest::newRow("one millisecond short") << QTime(8, 0, 1, 1) << "2026-03-20 08:00:01" << 9;
    }
    void prontoCountsWholeDaysFromNowWithItsTimeOfDay()
    {
        QFETCH(QTime, now);
        QFETCH(QString, due);
        QFETCH(int, pronto);
        const QDateTime at(QDate(2026, 3, 10), now);
        // Tries the calculation by itself first; if this passes and the checks below fail, the
        // fault lies in how the table feeds it.
        QCOMPARE(data::daysToDue(db::storedToDays(due), at), pronto);

        OpenCellar p(
            [&](TempDataDir& d) {
                // The missing date is stored as a null, not as an empty text.
                addCard(d, {{"Descrizione", "Barolo"}, {"Scadenza", due.isEmpty() ? QVariant() : QVariant(due)}});
            },
            m_onServer);
        // The fixture opened the table before this time was set, so the rows still hold figures
        // for its earlier clock until the table is closed and opened again.
        p.clock.set(at);
        db::Table& cards = p.context.cards();
        cards.close(); // rows are computed when read
        cards.open();
        QCOMPARE(cards.field("Pronto").asInteger(), qint64(pronto));
        QCOMPARE(cards.valueAt(0, cards.columnIndex("Pronto")).toInt(), pronto); // what grids and reports read
    }

    void valoreIsStockTimesPurchasePrice_data()
    {
        // Both inputs are QVariant so that a row can leave the column null, which a plain number
        // could not express.
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<double>("valore");
        QTest::newRow("12 x 4.5") << QVariant(12) << QVariant(4.5) << 54.0;
        QTest::newRow("no price") << QVariant(12) << QVariant() << 0.0;
        QTest::newRow("no stock") << QVariant() << QVariant(4.5) << 0.0;
        // Negative stock is carried through and not raised to zero: -2 x 4.5 = -9.
        QTest::newRow("negative stock") << QVariant(-2) << QVariant(4.5) << -9.0;
    }
    void valoreIsStockTimesPurchasePrice()
    {
        QFETCH(QVariant, quantity);
        QFETCH(QVariant, price);
        QFETCH(double, valore);
        OpenCellar p(
            [&](TempDataDir& d) {
                addCard(d, {{"Descrizione", "Barolo"}, {"Quantita", quantity}, {"Prezzo_Acq", price}});
            },
            m_onServer);
        db::Table& cards = p.context.cards();
        // The figure is read twice, through the current card's field and by row and column, since
        // the two ways must agree.
        QCOMPARE(cards.field("Valore").asFloat(), valore);
        QCOMPARE(cards.valueAt(0, cards.columnIndex("Valore")).toDouble(), valore);
    }

    void calculatedFieldsFollowAnEdit()
    {
        OpenCellar p([](TempDataDir& d) { addCard(d, {{"Descrizione", "Barolo"}, {"Quantita", 12}}); }, m_onServer);
        db::Table& cards = p.context.cards();
        cards.edit();
        cards.field("Prezzo_Acq").setAsFloat(4.5);
        cards.field("Scadenza").setAsDateTime(db::toDays(QDate(2026, 3, 20)));
        // 12 x 4.5, with nothing posted yet: the calculated fields must follow the values being
        // edited, not the stored ones.
        QCOMPARE(cards.field("Valore").asFloat(), 54.0);
        // No clock is set here, so the 9 depends on the fixture's starting time, which has to lie
        // within 10 March 2026, after midnight. Changing that default breaks this line.
        QCOMPARE(cards.field("Pronto").asInteger(), 9);
        cards.cancel();
    }

    void newCardTakesTheDefaultMarkup_data()
    {
        QTest::addColumn<QVariant>("configured");
        QTest::addColumn<double>("markup");
        QTest::newRow("2.5") << QVariant(2.5) << 2.5;
        // An unset markup reads as 0 on the new card.
        QTest::newRow("empty") << QVariant() << 0.0;
    }
    void newCardTakesTheDefaultMarkup()
    {
        QFETCH(QVariant, configured);
        QFETCH(double, markup);
        // The setting is written while the cellar is being seeded, so it is in place before the
        // first new card is begun.
        OpenCellar p([&](TempDataDir& d) { d.exec("UPDATE \"Configurazione\" SET \"Ricarico\" = ?", {configured}); },
                     m_onServer);
        db::Table& cards = p.context.cards();
        // Both ways of starting a card must apply the default, so the same checks run through a
        // pointer to each method.
        for (auto start : {&db::Table::append, &db::Table::insert}) {
            (cards.*start)();
            QCOMPARE(cards.field("Ricarico").asFloat(), markup);
            QVERIFY(!cards.isModified());                // a default, not the user's change
            QVERIFY(cards.field("Prezzo_Acq").isNull()); // the only default
            // Drops the unfinished card, so that the second way starts from a table that is not in
            // the middle of an insertion.
            cards.cancel();
        }
    }

    void activationFillsTheSevenListsFromTheirColumns()
    {
        RunningProgram p(
            [](TempDataDir& d) {
                // Each column of the two cards tries one case: variants in capitals (G1, g1),
                // different values (Z1, Z2), an order that depends on ignoring case (P1, p0), and
                // repeated values (F1, C1, R1).
                addCard(d, {{"Descrizione", "A"},
                            {"Gruppo", "G1"},
                            {"Zona", "Z1"},
                            {"Produttore", "P1"},
                            {"Fornitore", "F1"},
                            {"Tipologia", "T1"},
                            {"Capacita", "C1"},
                            {"Regione", "R1"}});
                addCard(d, {{"Descrizione", "B"},
                            {"Gruppo", "g1"},
                            {"Zona", "Z2"},
                            {"Produttore", "p0"},
                            {"Fornitore", "F1"},
                            {"Tipologia", ""},
                            {"Capacita", "C1"},
                            {"Regione", "R1"}});
            },
            {}, m_onServer);
        QCOMPARE(p.startMessages, QStringList{});
        const TfrmEnocell& w = *p.program->frmEnocell;
        for (QComboBox* list : {w.EDITGruppo, w.EditZona, w.EDITProduttore, w.EditFORNITORE, w.EditTipologia,
                                w.EditCapacita, w.EditRegione})
            QVERIFY(list->count() == 0); // empty until the main window is first active
        p.main().FormActivate();
        // Which of the two spellings is kept is left open, so the next check compares in capitals.
        QCOMPARE(itemsOf(w.EDITGruppo).size(), 1); // "G1" and "g1" are one value
        QCOMPARE(itemsOf(w.EDITGruppo).first().toUpper(), QStringLiteral("G1"));
        QCOMPARE(itemsOf(w.EditZona), (QStringList{"Z1", "Z2"}));
        // Ignoring case, p0 comes before P1; by character code the capital P would come first.
        QCOMPARE(itemsOf(w.EDITProduttore), (QStringList{"p0", "P1"}));
        QCOMPARE(itemsOf(w.EditFORNITORE), (QStringList{"F1"}));
        QCOMPARE(itemsOf(w.EditTipologia), (QStringList{"", "T1"})); // a null and an empty value: one empty item
        QCOMPARE(itemsOf(w.EditCapacita), (QStringList{"C1"}));
        QCOMPARE(itemsOf(w.EditRegione), (QStringList{"R1"}));
    }

    void listsSortWithoutRegardToCaseAndListVariantsOnce()
    {
        RunningProgram p(
            [](TempDataDir& d) {
                // Three spellings of one name, two names that differ by an accent, and an accented
                // capital; the card added after the loop has no producer and brings the empty
                // item.
                for (const char* name : {"rossi", "Bianchi", "ROSSI", "Rossi", "àrneis", "Arneis", "zeta", "Élite"})
                    addCard(d, {{"Descrizione", "x"}, {"Produttore", QString::fromUtf8(name)}});
                addCard(d, {{"Descrizione", "y"}});
            },
            {}, m_onServer);
        p.main().FormActivate();
        QStringList items = itemsOf(p.program->frmEnocell->EDITProduttore);
        // Nine cards give seven items: the empty one, Arneis, àrneis, Bianchi, Élite, one rossi
        // and zeta. The accented name is a value of its own, the case variants are not.
        QCOMPARE(items.size(), 7);
        QVERIFY(items[5].compare("rossi", Qt::CaseInsensitive) == 0);
        // Any of the three spellings may represent the group, so the one found is replaced by a
        // fixed one before the whole list is compared.
        items[5] = "rossi";
        // The leading comma yields the empty first item when the text is split.
        QCOMPARE(items, QString::fromUtf8(",Arneis,àrneis,Bianchi,Élite,rossi,zeta").split(','));

        // The query itself lists the three spellings of "rossi" once.
        db::Query& query = p.main().context().lists();
        query.setSql(data::distinctValuesSql("schede", "produttore"));
        query.open();
        // Checked on the rows themselves, since a right result in the box could also come from the
        // box dropping duplicates that the query let through.
        QCOMPARE(query.rowCount(), 7);
        QVERIFY(query.value(0, 0).isNull());
        QCOMPARE(query.text(6, 0), QStringLiteral("zeta"));
        // The query belongs to the program's context and not to this test, so it is not left open.
        query.close();
    }

    void postedValuesJoinTheListsAtOnce()
    {
        RunningProgram p(
            [](TempDataDir& d) {
                addCard(d, {{"Descrizione", "Barolo"}, {"Produttore", "Conterno"}, {"Zona", "Langhe"}});
                addCard(d, {{"Descrizione", "Chianti"}, {"Produttore", "Antinori"}, {"Zona", "Chianti"}});
            },
            {}, m_onServer);
        TMainForm& m = p.main();
        QComboBox* producers = p.program->frmEnocell->EDITProduttore;
        m.FormActivate();
        QCOMPARE(itemsOf(producers), (QStringList{"Antinori", "Conterno"}));

        m.context().cards().append();
        m.context().cards().field("Descrizione").setAsString("Brunello");
        m.context().cards().field("Produttore").setAsString("Biondi Santi");
        m.context().cards().field("Zona").setAsString("Montalcino");
        // No FormActivate follows: posting alone must put the three new values into their lists,
        // at their sorted places.
        m.context().cards().post();
        QCOMPARE(itemsOf(producers), (QStringList{"Antinori", "Biondi Santi", "Conterno"}));
        QCOMPARE(itemsOf(p.program->frmEnocell->EditZona), (QStringList{"Chianti", "Langhe", "Montalcino"}));
        // The box is bound to the card: it shows the card just posted, whatever the list did.
        QCOMPARE(producers->currentText(), QStringLiteral("Biondi Santi"));
        // The card's empty columns give the other lists their empty item.
        QCOMPARE(itemsOf(p.program->frmEnocell->EDITGruppo), QStringList{""});

        // The card just posted is still the current one, so the table has to move before the next
        // edit.
        QVERIFY(moveToCard(m.context().cards(), "Chianti"));
        m.context().cards().edit();
        m.context().cards().field("Produttore").setAsString("BIONDI SANTI");
        m.context().cards().post();
        // The capitals match an item already there, so nothing is added. Antinori stays although
        // no card has it any more: posting adds items and takes none away.
        QCOMPARE(itemsOf(producers), (QStringList{"Antinori", "Biondi Santi", "Conterno"}));
    }

    void aDeletedProducerStaysUntilTheNextRebuild()
    {
        RunningProgram p(
            [](TempDataDir& d) {
                addCard(d, {{"Descrizione", "Barolo"}, {"Produttore", "Conterno"}});
                addCard(d, {{"Descrizione", "Chianti"}, {"Produttore", "Antinori"}});
            },
            {}, m_onServer);
        TMainForm& m = p.main();
        QComboBox* producers = p.program->frmEnocell->EDITProduttore;
        m.FormActivate();
        QVERIFY(moveToCard(m.context().cards(), "Chianti"));
        // The card has no stock, so remove() asks before deleting and needs a Yes here.
        p.box.answers = {true};
        m.context().cards().remove();
        // Deleting leaves the item in the box; the FormActivate below rebuilds the list from the
        // remaining card and drops it.
        QCOMPARE(itemsOf(producers), (QStringList{"Antinori", "Conterno"}));
        m.FormActivate();
        QCOMPARE(itemsOf(producers), (QStringList{"Conterno"}));
    }

    // Activation rebuilds the lists only after a change to the cards, by this
    // program or by another one on the same file.
    void listsAreRebuiltOnlyWhenTheCardsChanged()
    {
        RunningProgram p(
            [](TempDataDir& d) {
                addCard(d, {{"Descrizione", "Barolo"}, {"Produttore", "Conterno"}});
            },
            {}, m_onServer);
        TMainForm& m = p.main();
        QComboBox* producers = p.program->frmEnocell->EDITProduttore;
        m.FormActivate();
        producers->addItem(QStringLiteral("marker")); // gone only if the list is rebuilt
        m.FormActivate();
        QCOMPARE(itemsOf(producers), (QStringList{"Conterno", "marker"}));
        // Written by SQL and not through the cards table, so no posting adds the value to the box;
        // activation has to notice the change by itself.
        p.dir.execSeenBy(m.context().cards().database(),
                         "INSERT INTO \"Schede\" (\"Descrizione\", \"Produttore\") VALUES ('Chianti', 'Antinori')");
        m.FormActivate();
        QCOMPARE(itemsOf(producers), (QStringList{"Antinori", "Conterno"}));
        // A new marker, to show that the program's own post leads to a rebuild as well.
        producers->addItem(QStringLiteral("marker"));
        m.context().cards().first(); // reads the card written outside
        QVERIFY(moveToCard(m.context().cards(), "Chianti"));
        m.context().cards().edit();
        m.context().cards().field("Produttore").setAsString("Biondi Santi");
        m.context().cards().post();
        m.FormActivate();
        // Antinori is gone along with the marker. The post by itself would only have added Biondi
        // Santi, so this proves a full rebuild.
        QCOMPARE(itemsOf(producers), (QStringList{"Biondi Santi", "Conterno"}));
    }

    void lookupListPlacesNewValuesAndRefusesCaseVariants_data()
    {
        QTest::addColumn<QString>("value");
        // Index at which the value is to be inserted into Beta, Dolce, Eta; -1 means it is already
        // listed and must not be added.
        QTest::addColumn<int>("position");
        QTest::newRow("first") << "alfa" << 0;
        QTest::newRow("between") << "Cedro" << 1;
        QTest::newRow("last") << "zeta" << 3;
        // Dòlce is not a variant of Dolce: it gets its own place, directly after it and before
        // Eta.
        QTest::newRow("accent after its letter") << QString::fromUtf8("Dòlce") << 2;
        QTest::newRow("present in capitals") << "BETA" << -1;
        QTest::newRow("present in lower case") << "dolce" << -1;
        QTest::newRow("empty value") << "" << 0;
    }
    void lookupListPlacesNewValuesAndRefusesCaseVariants()
    {
        QFETCH(QString, value);
        QFETCH(int, position);
        QCOMPARE(data::lookupInsertPosition({"Beta", "Dolce", "Eta"}, value), position);
        QCOMPARE(data::lookupInsertPosition({"", "Beta"}, ""), -1); // one empty item at most
    }

    void listQueryAcceptsOnlyTheLookupColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as activation names them") << "schede"
                                                  << "produttore" << true;
        // Names are matched without regard to case, as activation writes them in lower case and
        // the schema does not.
        QTest::newRow("as the schema spells them") << "Schede"
                                                   << "Capacita" << true;
        // A real column of the card table, refused all the same: existing is not enough, it must
        // be one of those behind a lookup list.
        QTest::newRow("not a lookup column") << "schede"
                                             << "Descrizione" << false;
        // The field is a valid lookup name, so this row fails on the table alone; the pair has to
        // match.
        QTest::newRow("another table") << "Giornale"
                                       << "Gruppo" << false;
        QTest::newRow("statement in the field") << "schede"
                                                << "gruppo FROM Schede; DELETE FROM Schede --" << false;
        QTest::newRow("statement in the table") << "schede; DELETE FROM Schede"
                                                << "gruppo" << false;
    }
    void listQueryAcceptsOnlyTheLookupColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(bool, accepted);
        RunningProgram p(
            [](TempDataDir& d) {
                addCard(d, {{"Descrizione", "Barolo"}, {"Capacita", "0,75"}});
            },
            {}, m_onServer);
        // A box of the test's own starts empty, so the count afterwards can only come from
        // popola_lista.
        QComboBox list;
        if (accepted) {
            p.main().popola_lista(table, field, &list);
            QVERIFY(list.count() >= 1);
        } else {
            QVERIFY_THROWS_EXCEPTION(AppError, p.main().popola_lista(table, field, &list));
        }
        // Runs for accepted and refused names alike: filling a list must leave the one seeded card
        // in place.
        QCOMPARE(p.dir.scalar("SELECT count(*) FROM \"Schede\"").toInt(), 1);
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(CardRulesTest)
#include "CardRulesTest.moc"
