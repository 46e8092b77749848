/*
 * Checks which rows of the card and journal tables remain once a text search, a print selection or
 * a date range is applied. The table cases fill a temporary data directory, open it, put a filter
 * on the table, switch filtering on and compare what is left, by count or by walking the rows with
 * shown(). The pure text cases call data::TextSearch and data::foldAscii on strings in memory,
 * without a database. A changed text shows only once the table reads its rows again, so the tests
 * call first() before they expect new rows.
 */
#include "OpenCellar.h"
#include "TestMain.h"

#include "data/CardFilter.h"
#include "data/DateRange.h"
#include "data/JournalFilter.h"
#include "data/TextSearch.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Table.h"

#include <QTest>

namespace {

// Walks the table from its first row to the end and collects one column, so the result holds only
// rows that pass the filter, in the table's own order. The cursor is left at the end: a caller
// that reads a field afterwards has to move it first.
QStringList shown(db::Table& t, const char* column = "Descrizione")
{
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.field(column).asString();
    return out;
}

// Two cards that "rosso" finds, one that "langhe" finds.
void twoRedsAndABarolo(TempDataDir& d)
{
    addCard(d, {{"Descrizione", "Vino Rosso"}});
    addCard(d, {{"Descrizione", "Barolo"}, {"Zona", "Langhe"}});
    addCard(d, {{"Descrizione", "Chianti Rosso"}});
}

// The card table of a data directory on a connection of its own.
struct CardTable {
    // The name must be set before the database is opened, and the database must be open before the
    // table is.
    explicit CardTable(const TempDataDir& dir)
    {
        database.setFileName(dir.databasePath());
        database.open();
        cards.open();
    }
    // Declared before the table, which is constructed with a reference to it. Members are
    // destroyed in reverse order, so the table also goes before its connection.
    db::Database database;
    db::Table cards{database, QStringLiteral("Schede")};
};

}

// The free-text search, the print selection and the journal's date range, and
// the filters that judge by what their users give them, on the cellar alone.
class CardFilterTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

public:
    // The flag is handed on to each TempDataDir and OpenCellar the tests create, so the same
    // expectations have to hold for either value.
    explicit CardFilterTest(bool onServer) : m_onServer(onServer) {}

private slots:
    // Qt Test runs this slot first and then the slot of the same name without _data once per row.
    // The column names and types here must agree with the QFETCH calls there, or the test stops at
    // run time.
    void textSearchLooksThroughTheJoinedFields_data()
    {
        QTest::addColumn<QVariantMap>("card");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        const QVariantMap vinoRosso{{"Descrizione", "Vino Rosso"}, {"Composizione", "Sangiovese"}};
        QTest::newRow("lower case finds mixed case") << vinoRosso << "rosso" << true;
        QTest::newRow("upper case finds mixed case") << vinoRosso << "VINO R" << true;
        QTest::newRow("empty text finds everything") << QVariantMap{{"Quantita", 3}} << "" << true;
        // Only a to z and A to Z are treated alike, so è and È are different characters to the
        // search.
        QTest::newRow("accents are not folded")
            << QVariantMap{{"Descrizione", QString::fromUtf8("Barbera è")}} << QString::fromUtf8("È") << false;
        QTest::newRow("an accent finds itself")
            << QVariantMap{{"Descrizione", QString::fromUtf8("Élite")}} << QString::fromUtf8("Élite") << true;
        // Characters beyond ASCII take two to four bytes each in the texts held:
        // only whole characters match, and only ASCII letters fold.
        const QVariantMap beyondAscii{{"Descrizione", QString::fromUtf8("Château Ærø – Œuvre 日本 😀")},
                                      {"Composizione", QString::fromUtf8("Öl")}};
        // The ASCII letters in TEAU and UVRE would match in either case. The row fails on æ
        // against Æ and on œ against Œ.
        QTest::newRow("beyond ASCII, their letter case kept")
            << beyondAscii << QString::fromUtf8("TEAU ærø – œUVRE") << false;
        QTest::newRow("beyond ASCII, as written") << beyondAscii << QString::fromUtf8("teau Ærø – Œuvre") << true;
        // In UTF-8 ø is C3 B8 and ö is C3 B6. A search that compared bytes loosely, or stopped
        // after the first byte of a character, would find this.
        QTest::newRow("beyond ASCII, one byte apart") << beyondAscii << QString::fromUtf8("Ærö") << false;
        // The text runs from the end of Descrizione into Composizione. The L would fold to match,
        // but ö is not Ö; the next row differs in just that character and is found.
        QTest::newRow("beyond ASCII, across fields") << beyondAscii << QString::fromUtf8("本 😀öL") << false;
        QTest::newRow("beyond ASCII, across fields as written") << beyondAscii << QString::fromUtf8("本 😀Öl") << true;
        // The fields are joined with nothing between them: Barbera and Dolcetto give
        // BarberaDolcetto, which holds beradol. The reverse order would be needed to find ettobar
        // in the next row.
        QTest::newRow("across two fields")
            << QVariantMap{{"Descrizione", "Barbera"}, {"Composizione", "Dolcetto"}} << "beradol" << true;
        QTest::newRow("fields joined in their order, not the reverse")
            << QVariantMap{{"Descrizione", "Barbera"}, {"Composizione", "Dolcetto"}} << "ettobar" << false;
        // The joined text is RossoMerlot. If a separator blank were put between the fields, this
        // search would wrongly succeed.
        QTest::newRow("trailing blank before the next field")
            << QVariantMap{{"Descrizione", "Rosso"}, {"Composizione", "Merlot"}} << "rosso " << false;
        QTest::newRow("trailing blank that is there")
            << QVariantMap{{"Descrizione", "Rosso di Montalcino"}} << "rosso " << true;
        // The card has two blanks and the search text one: runs of blanks are not reduced to a
        // single one.
        QTest::newRow("blank inside the text") << QVariantMap{{"Descrizione", "Vino  Rosso"}} << "vino rosso" << false;
        // The card has only a quantity, so its joined text is empty. Any text of one character or
        // more fails on it, while the empty text above finds it.
        QTest::newRow("all fields empty") << QVariantMap{{"Quantita", 3}} << "a" << false;
        QTest::newRow("all fields empty, a blank") << QVariantMap{{"Quantita", 3}} << " " << false;
        QTest::newRow("first field") << QVariantMap{{"Codice", "X-17"}} << "x-1" << true;
        QTest::newRow("last two fields") << QVariantMap{{"Degustazione", "fruttato"},
                                                        {"Note", "/home/cantina/foto.jpg"}}
                                         << "ato/home" << true;
        QTest::newRow("numbers are not searched")
            << QVariantMap{{"Quantita", 12}, {"Prezzo_Acq", 4.5}} << "12" << false;
        // One distinct letter per field, so the joined text spells out the order of the fields.
        // The first row below finds all fifteen in sequence; the second swaps only the last two, n
        // and o, and must fail.
        const QVariantMap everyField{
            {"Codice", "a"},     {"Descrizione", "b"}, {"Composizione", "c"}, {"Anno", "d"},         {"Gradi", "e"},
            {"Produttore", "f"}, {"Fornitore", "g"},   {"Zona", "h"},         {"Regione", "i"},      {"Gruppo", "j"},
            {"Tipologia", "k"},  {"Capacita", "l"},    {"Collocazione", "m"}, {"Degustazione", "n"}, {"Note", "o"}};
        QTest::newRow("fifteen fields in order") << everyField << "ABCDEFGHIJKLMNO" << true;
        QTest::newRow("fifteen fields, one out of order") << everyField << "abcdefghijklmon" << false;
    }
    void textSearchLooksThroughTheJoinedFields()
    {
        QFETCH(QVariantMap, card);
        QFETCH(QString, text);
        QFETCH(bool, found);
        TempDataDir dir(false, m_onServer);
        addCard(dir, card);
        CardTable t(dir);
        data::TextSearch search;
        search.setText(text);
        // The lambda holds the search by reference, so the table asks the object above with
        // whatever text it has at that moment.
        t.cards.setRecordFilter([&](db::Table& cards) { return search.matchesCard(cards); });
        t.cards.setFiltered(true);
        QCOMPARE(t.cards.recordCount(), found ? 1 : 0);
        // The same through the text the table keeps for each card.
        t.cards.setRowText(&data::TextSearch::cardText);
        // Going to the first row makes the table judge its cards again, now with the row text set.
        // Both ways have to give the same count.
        t.cards.first();
        QCOMPARE(t.cards.recordCount(), found ? 1 : 0);
    }

    // A text that contains the previous one can only match rows the previous one matched, so the
    // rows already found are enough to search. The match may be anywhere in the new text, as in
    // "barolo ROSSi". The shorter "ros" could match cards that "ross" had dropped, and the empty
    // text is contained in every text.
    void textSearchNarrowsOnlyToTextsHoldingThePreviousOne()
    {
        data::TextSearch search;
        search.setText("ross");
        QVERIFY(search.narrowsTo("Rosso"));
        QVERIFY(search.narrowsTo("barolo ROSSi"));
        QVERIFY(!search.narrowsTo("ros"));
        QVERIFY(!search.narrowsTo(QString::fromUtf8("rÒsso"))); // accents are not folded
        search.setText("");
        QVERIFY(search.narrowsTo("x"));
    }

    void textSearchFoldsOnlyAsciiLetters()
    {
        // Folding goes to upper case. The characters [ and { directly follow Z and z, so a range
        // one too wide would change them: { less 32 is [.
        QCOMPARE(data::foldAscii(QString::fromUtf8("azAZ09 èÈßÿ-_[{")), QString::fromUtf8("AZAZ09 èÈßÿ-_[{"));
        // Every character, at every position of a long text (folded in blocks).
        QString all;
        for (char16_t c = 1; c < 0x300; ++c)
            all += QChar(c);
        // Apart from the euro sign, these have the top bit set and are negative when read as
        // signed 16-bit numbers. The low byte of U+FF41 is 0x41, the code of A, which would
        // mislead a test on single bytes.
        for (char16_t c : {u'\u8000', u'\uff41', u'\uffe1', u'\ufffd', u'\u20ac'})
            all += QChar(c);
        // Shifts of 0 to 7 put every character at each of the eight places of a block.
        for (int shift = 0; shift < 8; ++shift) {
            const QString text = QString(shift, 'x') + all;
            const QString folded = data::foldAscii(text);
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t c = text[i].unicode();
                // The expected value is worked out one character at a time, as a plain reference:
                // a is 97 and becomes 65, anything outside a to z stays as it is.
                QCOMPARE(folded[i].unicode(), c >= 'a' && c <= 'z' ? char16_t(c - 32) : c);
            }
        }
        data::TextSearch search;
        search.setText("ross");
        // The word is split over two parts and mixes cases, so it is found only if the parts are
        // folded and searched as one text.
        const QString parts[] = {"Vino R", "OSSO"};
        QVERIFY(search.matches(parts));
        search.setText("rosso"); // a changed text is folded again
        QVERIFY(search.matches(parts));
        search.setText("rosso "); // a blank is a character like any other
        QVERIFY(!search.matches(parts));
    }

    void textSearchFindsEveryPositionAndLength()
    {
        // Lengths and positions on both sides of the blocks of eight that the
        // search works in; text split over fields at varying places.
        const QString text = "Abcdefghijklmnopqrstuvwxyz0123456789aab";
        data::TextSearch search;
        // Gives splits at 0, 7 and 14. The first leaves an empty leading part, the others let many
        // pieces run across the boundary.
        for (qsizetype split = 0; split <= 20; split += 7) {
            const QString parts[] = {text.left(split), text.mid(split)};
            // Takes every piece of the 39 characters, from a single one up to the whole text: 780
            // for each split.
            for (qsizetype at = 0; at < text.size(); ++at)
                for (qsizetype size = 1; at + size <= text.size(); ++size) {
                    const QString piece = text.mid(at, size);
                    search.setText(piece.toLower());
                    QVERIFY2(search.matches(parts), qPrintable(piece));
                    // Same first and last character, another one between.
                    if (size >= 3) {
                        // The # occurs nowhere in the text, so no position can match: bcd becomes
                        // b#d. From three characters on, the first and last are both kept, which
                        // catches a search that checks only the ends.
                        search.setText(piece.left(1) + "#" + piece.mid(2));
                        QVERIFY2(!search.matches(parts), qPrintable(piece));
                    }
                }
            // One character longer than the joined text, so the search has to give up rather than
            // compare past the end.
            search.setText(text + "x");
            QVERIFY(!search.matches(parts));
        }
        // Nearly every position starts like the text sought, and only the last three characters
        // are a real match. For "aaba" those three agree as well, but the text ends before the
        // fourth.
        const QString repeated[] = {"aaaaaaaaaaaaaaaaaaaaab"};
        search.setText("aab");
        QVERIFY(search.matches(repeated));
        search.setText("aaba");
        QVERIFY(!search.matches(repeated));
    }

    void searchFiltersJudgeByTheirOwnText_data()
    {
        QTest::addColumn<char>("mode");
        QTest::newRow("card window") << 'S';
        QTest::newRow("movement window") << 'M';
    }
    void searchFiltersJudgeByTheirOwnText()
    {
        QFETCH(char, mode);
        OpenCellar p(twoRedsAndABarolo, m_onServer);
        CellarContext& m = p.context;
        // The two windows' filters, each given the text of its own box.
        data::CardFilter cardSearch(data::FilterMode::CardSearch);
        data::CardFilter movementSearch(data::FilterMode::MovementSearch);
        // The same steps run for either mode. The other filter holds "langhe", so if the two
        // shared their text, Barolo would turn up instead of the reds.
        data::CardFilter& filter = mode == 'S' ? cardSearch : movementSearch;
        data::CardFilter& other = mode == 'S' ? movementSearch : cardSearch;
        filter.setSearchText("rosso");
        other.setSearchText("langhe");

        m.cards().setFiltered(true); // no filter attached yet: every card passes
        QCOMPARE(m.cards().recordCount(), 3);
        m.attachCardFilter(filter);
        QCOMPARE(m.cardFilterMode(), filter.mode());
        m.cards().first();
        // Chianti Rosso was added last but comes first: the cards are in order of description
        // here, not in the order they were added.
        QCOMPARE(m.cards().field("Descrizione").asString(), QStringLiteral("Chianti Rosso"));
        QCOMPARE(shown(m.cards()), (QStringList{"Chianti Rosso", "Vino Rosso"}));

        // A text given is judged by when rows are read next, not when it
        // changes (the movement window itself re-reads on each change).
        filter.setSearchText("barolo");
        QCOMPARE(m.cards().recordCount(), 2);
        // "barolo" does not contain "rosso", so all three cards must be judged again. Looking only
        // among the two reds still shown would find none.
        m.cards().first();
        QCOMPARE(m.cards().recordCount(), 1);
        filter.setSearchText("");
        m.cards().first();
        QCOMPARE(m.cards().recordCount(), 3);

        filter.setSearchText("nothing like it");
        m.cards().first();
        QCOMPARE(m.cards().recordCount(), 0);
        m.detachCardFilter(other); // not the one attached: it stays
        QCOMPARE(m.cardFilterMode(), filter.mode());
        m.detachCardFilter(filter);
        QCOMPARE(m.cardFilterMode(), data::FilterMode::None);
        m.cards().setFiltered(false);
        QCOMPARE(m.cards().recordCount(), 3);
    }

    void aFilterNarrowsOnlyWithinItsOwnLastPass()
    {
        OpenCellar p(twoRedsAndABarolo, m_onServer);
        CellarContext& m = p.context;
        // What a filter tells the table before each pass, as the table asks.
        using Scope = db::Table::FilterScope;
        data::CardFilter passes(data::FilterMode::CardSearch);
        // The order of the entries matters, as each answer depends on the text before it. "ross"
        // has no earlier pass to build on; "rosso" contains it, and "ROSSO" folds to the same
        // text. "ro" is shorter and may bring cards back. The empty text passes every row, so "x"
        // after it can stay within that pass.
        const std::pair<const char*, Scope> asked[] = {{"ross", Scope::Unknown},
                                                       {"rosso", Scope::WithinLastPass},
                                                       {"ROSSO", Scope::WithinLastPass},
                                                       {"ro", Scope::Unknown},
                                                       {"", Scope::EveryRow},
                                                       {"x", Scope::WithinLastPass}};
        for (const auto& [text, scope] : asked) {
            passes.setSearchText(text);
            QCOMPARE(passes.scope(), scope);
        }
        // A selection is not a text that can contain an earlier one, so it makes no promise about
        // the last pass.
        data::CardFilter selection(data::FilterMode::Selection);
        QCOMPARE(selection.scope(), Scope::Unknown);

        data::CardFilter cardSearch(data::FilterMode::CardSearch);
        data::CardFilter movementSearch(data::FilterMode::MovementSearch);
        cardSearch.setSearchText("ross");
        m.attachCardFilter(cardSearch);
        m.cards().setFiltered(true);
        QCOMPARE(m.cards().recordCount(), 2);

        // Another filter's pass in between: the rows shown are not this
        // one's, so its longer text judges every card again.
        movementSearch.setSearchText("langhe");
        m.attachCardFilter(movementSearch);
        m.cards().first();
        QCOMPARE(shown(m.cards()), QStringList{"Barolo"});
        m.attachCardFilter(cardSearch);
        cardSearch.setSearchText("rosso");
        // By text alone "rosso" narrows this filter's own "ross", but the rows on show are the
        // other filter's single Barolo. Narrowing within them would leave nothing instead of the
        // two reds.
        m.cards().first();
        QCOMPARE(shown(m.cards()), (QStringList{"Chianti Rosso", "Vino Rosso"}));
        m.detachCardFilter(cardSearch);
    }

    void filtersGivenNothingLetEveryRowThrough()
    {
        OpenCellar p(
            [](TempDataDir& d) {
                addCard(d, {{"Descrizione", "Vino Rosso"}});
                addCard(d, {{"Descrizione", "Barolo"}});
                d.exec("INSERT INTO \"Giornale\" (\"Causale\", \"Data\") VALUES ('a', '2026-01-10')");
            },
            m_onServer);
        CellarContext& m = p.context;
        for (auto mode :
             {data::FilterMode::CardSearch, data::FilterMode::MovementSearch, data::FilterMode::Selection}) {
            data::CardFilter filter(mode);
            m.attachCardFilter(filter);
            m.cards().setFiltered(true);
            QCOMPARE(m.cards().recordCount(), 2);
            m.cards().setFiltered(false);
            // The filter lives only for this turn of the loop, so it is detached before it goes
            // out of scope.
            m.detachCardFilter(filter);
        }
        // Counted first with no filter attached, then with a JournalFilter that was given no days.
        // Both must let the row through.
        m.journal().setFiltered(true);
        QCOMPARE(m.journal().recordCount(), 1);
        m.journal().setFiltered(false);
        data::JournalFilter days;
        days.attachTo(m.journal());
        m.journal().setFiltered(true);
        QCOMPARE(m.journal().recordCount(), 1);
    }

    void printSelectionComparesExactly_data()
    {
        QTest::addColumn<QStringList>("lists"); // group, supplier, producer, type
        QTest::addColumn<bool>("onlyWineList");
        QTest::addColumn<QStringList>("cards");
        // An empty string sets no condition on its field; it does not ask for cards whose field is
        // empty.
        QTest::newRow("nothing selected")
            << QStringList{"", "", "", ""} << false << QStringList{"A", "B", "C", "D", "E", "F"};
        QTest::newRow("group, case and blanks matter")
            << QStringList{"Rossi", "", "", ""} << false << QStringList{"A", "D", "E"};
        QTest::newRow("group in lower case") << QStringList{"rossi", "", "", ""} << false << QStringList{"B"};
        QTest::newRow("group with a blank") << QStringList{"Rossi ", "", "", ""} << false << QStringList{"C"};
        // Enoteca is the supplier of D and the producer of E. This row and the next show that the
        // two fields are not mixed up.
        QTest::newRow("supplier") << QStringList{"", "Enoteca", "", ""} << false << QStringList{"D"};
        QTest::newRow("producer") << QStringList{"", "", "Enoteca", ""} << false << QStringList{"E"};
        // E has the type in lower case and is left out, just as B is for the group.
        QTest::newRow("type") << QStringList{"", "", "", "Fermo"} << false << QStringList{"A", "F"};
        // All conditions must hold together: D has the group and the supplier but no type, so no
        // card remains.
        QTest::newRow("all four") << QStringList{"Rossi", "Enoteca", "", "Fermo"} << false << QStringList{};
        // B has the flag set to false, while C, D and E were added without one. Neither counts as
        // being on the wine list.
        QTest::newRow("wine list only, an empty flag fails")
            << QStringList{"", "", "", ""} << true << QStringList{"A", "F"};
        QTest::newRow("wine list and group") << QStringList{"Rossi", "", "", ""} << true << QStringList{"A"};
    }
    void printSelectionComparesExactly()
    {
        QFETCH(QStringList, lists);
        QFETCH(bool, onlyWineList);
        QFETCH(QStringList, cards);
        OpenCellar p(
            [](TempDataDir& d) {
                addCard(d, {{"Descrizione", "A"}, {"Gruppo", "Rossi"}, {"Tipologia", "Fermo"}, {"Incarta", true}});
                addCard(d, {{"Descrizione", "B"}, {"Gruppo", "rossi"}, {"Incarta", false}});
                addCard(d, {{"Descrizione", "C"}, {"Gruppo", "Rossi "}});
                addCard(d, {{"Descrizione", "D"}, {"Gruppo", "Rossi"}, {"Fornitore", "Enoteca"}});
                addCard(d,
                        {{"Descrizione", "E"}, {"Gruppo", "Rossi"}, {"Produttore", "Enoteca"}, {"Tipologia", "fermo"}});
                addCard(d, {{"Descrizione", "F"}, {"Tipologia", "Fermo"}, {"Incarta", true}});
            },
            m_onServer);
        CellarContext& m = p.context;
        data::CardFilter filter(data::FilterMode::Selection);
        // Filled by position with four strings in a row, so a changed order of the members would
        // still compile but compare the wrong fields.
        filter.setSelection({lists[0], lists[1], lists[2], lists[3], onlyWineList});
        m.attachCardFilter(filter);
        m.cards().setFiltered(true);
        QCOMPARE(shown(m.cards()), cards);
        QCOMPARE(m.cards().recordCount(), int(cards.size()));
    }

    // A missing date leaves that side of the range open. A row without Data counts as day 0,
    // before any real day: it passes an upper limit alone but fails as soon as there is a lower
    // one. A range whose start is after its end passes nothing; the ends are not swapped.
    void journalRangeIncludesBothDays_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows"); // Causale of the rows that pass
        const QDate d10(2026, 1, 10), d11(2026, 1, 11), d12(2026, 1, 12);
        QTest::newRow("both empty") << QDate() << QDate() << QStringList{"0", "a", "b", "c"};
        QTest::newRow("one day") << d11 << d11 << QStringList{"b"};
        QTest::newRow("only a to-date: empty Data passes") << QDate() << d11 << QStringList{"0", "a", "b"};
        QTest::newRow("only a from-date: empty Data fails") << d11 << QDate() << QStringList{"b", "c"};
        QTest::newRow("from after to") << d12 << d10 << QStringList{};
    }
    void journalRangeIncludesBothDays()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        OpenCellar p(
            [](TempDataDir& d) {
                d.exec("INSERT INTO \"Giornale\" (\"Causale\", \"Data\") VALUES ('0', NULL), ('a', '2026-01-10'), "
                       "('b', '2026-01-11'), ('c', '2026-01-12')");
            },
            m_onServer);
        CellarContext& m = p.context;
        data::JournalFilter filter;
        filter.setDays({db::toDays(from), db::toDays(to)});
        filter.attachTo(m.journal());
        // The journal's filter does not depend on the card filter's mode.
        data::CardFilter cards(data::FilterMode::CardSearch);
        m.attachCardFilter(cards);
        m.journal().setFiltered(true);
        QCOMPARE(shown(m.journal(), "Causale"), rows);
        // Asks the range itself about day 0, so that it and the filter on the table agree on
        // whether the row with the NULL date passes.
        QCOMPARE(data::DateRange({db::toDays(from), db::toDays(to)}).contains(0), rows.contains("0"));
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this source file
// itself; without it the generated code for its slots would be missing at link time.
ENOCELL_TEST_ON_BOTH_ENGINES(CardFilterTest)
#include "CardFilterTest.moc"
