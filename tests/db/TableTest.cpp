/*
 * Drives a db::Table over the "Schede" and "Giornale" tables, on the embedded file or on a server,
 * and checks what it shows against what the database holds. Qt Test runs init() before each test
 * function and data row, so a test begins with seven cards sorted by name. Tests then navigate,
 * filter, sort or edit through the table, write past it through the data directory or a second
 * connection, and read the outcome back from both sides. Much turns on passes: rows are judged and
 * calculated as a pass goes on, and first() starts a new one. Where speed is the point, callback
 * counters and statement traces show how much work was done.
 */
#include "EngineCellar.h"
#include "StatementTrace.h"
#include "TempDataDir.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Statement.h"
#include "db/Table.h"

#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <sqlite3.h>

using db::Table;
using db::TableState;

namespace {

// Walks the table from its first row to its end and gives the text of one column per row. The call
// to first() starts a new pass, so calling this can judge rows again and leaves the table at its
// end, no longer on the row that was current.
QStringList names(Table& t, const char* column = "Descrizione")
{
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.field(column).asString();
    return out;
}

}

class TableTest : public QObject {
    Q_OBJECT

    const bool m_onServer;
    // Declared in order of dependence: the table uses the database, which uses the files in the
    // directory. C++ destroys members in reverse, so the table goes first even when cleanup() has
    // not run.
    std::unique_ptr<TempDataDir> dir;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<Table> cards;

public:
    explicit TableTest(bool onServer) : m_onServer(onServer) {}

private slots:
    // Qt Test calls this before each test function, and again for each row of a data-driven one,
    // so changes made by one test are not seen by the next.
    void init()
    {
        dir = std::make_unique<TempDataDir>(false, m_onServer);
        // The names go in out of sorted order, so row ids follow this list: Zibibbo has the lowest
        // id though it sorts last. A table that ignored its sort would therefore show Zibibbo
        // first.
        for (const char* name : {"Zibibbo", "àrneis", "Arneis", "barolo", "Barbera", "Élite", "etna"})
            addCard(*dir, {{"Descrizione", QString::fromUtf8(name)}, {"Quantita", 0}});
        database = std::make_unique<db::Database>();
        database->setFileName(dir->databasePath());
        database->open();
        cards = std::make_unique<Table>(*database, QStringLiteral("Schede"));
        // The key is given in brackets with a direction here and as a bare column name elsewhere;
        // both forms are accepted, and sortedBy() gives this text back as it was set.
        cards->setSortedBy({QStringLiteral("[Descrizione] ASC")});
        cards->open();
    }
    // The reverse of init(). The table holds a reference to the database, and the database has its
    // file open in the directory, so each must go before what it stands on.
    void cleanup()
    {
        cards.reset();
        database.reset();
        dir.reset();
    }

    void sortIgnoresCaseAndPutsAccentsAfterTheirLetter()
    {
        // Case does not separate barolo from Barbera: the third letter, b before r, does. Arneis
        // and àrneis differ by the accent alone, and the plain letter comes first.
        QCOMPARE(names(*cards), QString::fromUtf8("Arneis,àrneis,Barbera,barolo,Élite,etna,Zibibbo").split(','));
        cards->setSortedBy({QStringLiteral("Descrizione DESC")});
        QCOMPARE(names(*cards).first(), QStringLiteral("Zibibbo"));
    }

    void unknownSortKeyIsRefusedAndOrderKept()
    {
        // A key must name a column of the table, with at most a direction. The whole text before
        // any direction is looked up, so SQL after a semicolon is an unknown name and throws, as
        // Nonexistent does.
        QVERIFY_THROWS_EXCEPTION(AppError, cards->setSortedBy({QStringLiteral("Descrizione; DROP TABLE Schede")}));
        QVERIFY_THROWS_EXCEPTION(AppError, cards->setSortedBy({QStringLiteral("Nonexistent")}));
        // A refused key changes nothing: the old key is still reported, and a fresh pass still
        // starts at Arneis.
        QCOMPARE(cards->sortedBy(), QStringList{QStringLiteral("[Descrizione] ASC")});
        QCOMPARE(names(*cards).first(), QStringLiteral("Arneis"));
    }

    void filterNarrowsNavigationAndCount()
    {
        // The filter holds this variable by reference, so assigning to it changes what the
        // callback answers without the table being told. That is what lets the test see when rows
        // are judged.
        QString wanted = QStringLiteral("b");
        int judged = 0;
        cards->setRecordFilter([&](Table& t) {
            ++judged;
            return t.field("Descrizione").asString().startsWith(wanted, Qt::CaseInsensitive);
        });
        QCOMPARE(cards->recordCount(), 7); // the callback counts only while filtered
        cards->setFiltered(true);
        // Barbera and barolo start with b, whatever the case. Turning the filter on also moves the
        // table to the first row that passes.
        QCOMPARE(cards->recordCount(), 2);
        QCOMPARE(cards->field("Descrizione").asString(), QStringLiteral("Barbera"));
        wanted = QStringLiteral("e");
        QCOMPARE(cards->recordCount(), 2); // rows already read are not judged again...
        cards->first();                    // ...until the table goes back to its first row
        // Qt's case-insensitive comparison does not take É for e, so Élite fails the filter and
        // mid(1) drops it from the expected list, leaving etna.
        QCOMPARE(names(*cards), QString::fromUtf8("Élite,etna").split(',').mid(1));
        cards->setFiltered(true); // same state: nothing happens
        judged = 0;
        cards->setFiltered(false);
        // Without a filter there is nothing to judge: going back to the full table leaves the
        // counter at zero, and the table stands on its first row again.
        QCOMPARE(judged, 0);
        QCOMPARE(cards->recordCount(), 7);
        QCOMPARE(cards->currentRow(), 0);
    }

    // Rows are read as they are shown, the whole table when the filter first
    // needs it; a re-sort keeps what was read, and either way another user's
    // change and one's own are what the table shows next.
    void rowsReadLaterStayCurrent()
    {
        QCOMPARE(cards->field("Descrizione").asString(), QStringLiteral("Arneis"));
        dir->execSeenBy(
            *database,
            "UPDATE \"Schede\" SET \"Descrizione\" = 'Aglianico' WHERE \"Descrizione\" = 'Zibibbo'"); // another user
        // A re-sort by the same column must not serve the old rows: Zibibbo, last until now, has
        // become Aglianico, which sorts before Arneis because g comes before r.
        cards->setSortedBy({QStringLiteral("Descrizione")});
        QCOMPARE(cards->field("Descrizione").asString(), QStringLiteral("Aglianico"));
        cards->setRecordFilter(
            [](Table& t) { return t.field("Descrizione").asString().startsWith('A', Qt::CaseInsensitive); });
        cards->setFiltered(true);
        // The callback compares with a plain A, so àrneis is left out although it sorts among the
        // A names.
        QCOMPARE(names(*cards), QStringList({"Aglianico", "Arneis"}));
        cards->first();
        cards->edit();
        cards->field("Descrizione").setAsString(QStringLiteral("Ansonica"));
        cards->post();
        cards->setSortedBy({QStringLiteral("Descrizione DESC")});
        // The filtered view is sorted again with the new name in it: descending, Arneis comes
        // before Ansonica because r follows n.
        QCOMPARE(names(*cards), QStringList({"Arneis", "Ansonica"}));
        dir->execSeenBy(*database, "UPDATE \"Schede\" SET \"Descrizione\" = 'Albana' WHERE \"Descrizione\" = 'Arneis'");
        cards->first();
        // Albana, written from outside, is picked up by the new pass and falls to the end of the
        // descending order, after Ansonica.
        QCOMPARE(names(*cards), QStringList({"Ansonica", "Albana"}));
        cards->setFiltered(false);
        QCOMPARE(cards->recordCount(), 7);
        QCOMPARE(names(*cards).last(), QStringLiteral("Albana"));
    }

    // A table that holds every row sorts them itself, in the order the
    // database would give: texts in the cellar's order (case, accents,
    // apostrophes, empty and null, other scripts), numbers by value with
    // null first, descending keys, ties by row id. Dates are sorted by the
    // database, which holds them as the texts it sorts.
    void reSortOfHeldRowsIsTheDatabaseOrder_data()
    {
        // The first column holds sort keys separated by commas. The second says whether the
        // re-sort must do without an ORDER BY statement on the embedded file; on a server it is
        // not checked.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("inMemory");
        QTest::newRow("text") << "Descrizione" << true;
        QTest::newRow("text, descending") << "Descrizione DESC" << true;
        QTest::newRow("two texts") << "Produttore,Descrizione" << true;
        QTest::newRow("text with ties") << "Codice" << true;
        QTest::newRow("number, descending") << "Prezzo_Ven DESC,Descrizione" << true;
        QTest::newRow("number, then text descending") << "Quantita,Produttore DESC" << true;
        QTest::newRow("yes/no") << "Incarta,Codice DESC" << true;
        QTest::newRow("date") << "Scadenza,Descrizione" << false;
    }
    void reSortOfHeldRowsIsTheDatabaseOrder()
    {
        QFETCH(QString, keys);
        QFETCH(bool, inMemory);
        // The table from init() is closed before the rows are added, and a new one is opened
        // below, so nothing it had read can take part in the result.
        cards.reset();
        // Texts that differ only by case, accent, apostrophe, composed or decomposed letters, a
        // trailing space or a late character, with an empty text and a null. They are near
        // neighbours in the order, where a sort in memory is most likely to part from the
        // database's.
        QVariantList names = {
            "l'Arco", "Larco", "L'arco", "L’Arco", "Élan", "elan", "Elan", "eland", "", QVariant(), "Cà Nova",
            "ca nova", "Ca Nova", "Caffè", "caffe", "ZIBIBBO", "Àbc", "abc", "D'Alessandro", "d alessandro",
            "Ξινόμαυρο", "ξινομαυρο", "Жемчужина", "日本酒", "Straße", "Strasse", "e\u0301tna", "étna", "😀 Vino",
            // Alike beyond the first bytes, and alike but for case or length.
            "Barolo Riserva 2019", "barolo riserva 2019", "Barolo Riserva 2019 Bricco", "Barolo Riserva 201",
            "Barolo Riserva 2019", "Barolo Riservà 2019", "Barolo Riserva 2019 "};
        // The value 2.5 stands here twice and the list repeats along the rows, so the price key
        // has ties for the second key or the row id to settle.
        const QVariantList prices = {2.5, QVariant(), -1.0, 0.0, 2.5, 1e9, 10.0};
        QVariantList days = {"2027-01-01", QVariant(), "2026-12-20"};
        if (!m_onServer) {
            // What only the embedded file can hold.
            names << QString("Barolo Riserva 2019") + QChar(0);
            // The same day as 2026-12-20 but a different text. Compared as texts, the shorter one
            // comes first, while compared as days the two would tie.
            days << "2026-12-20 00:00:00";
        }
        // There are 36 names, or 37 on the embedded file, and 7 shares no factor with either, so
        // stepping by 7 gives each entry once as a producer too, in another order: card 1 gets
        // entry 7, "eland". The other columns repeat with periods of their own, which mixes nulls
        // and ties. The seven cards of init() stay in the table with no producer.
        for (int i = 0; i < names.size(); ++i)
            addCard(*dir, {{"Descrizione", names[i]},
                           {"Produttore", names[(i * 7) % names.size()]},
                           {"Codice", i % 3 ? QVariant("X") : QVariant()},
                           {"Prezzo_Ven", prices[i % prices.size()]},
                           {"Quantita", i % 4 ? QVariant(i % 5) : QVariant()},
                           {"Incarta", i % 2 == 0},
                           {"Scadenza", days[i % days.size()]}});
        cards = std::make_unique<Table>(*database, QStringLiteral("Schede"));
        cards->open();
        // A filter that must judge every row: the whole table is read.
        cards->setRecordFilter([](Table&) { return true; });
        // Accepting all rows keeps the shown list complete while making the table read them, so
        // the re-sort below starts with the rows in hand.
        cards->setFiltered(true);
        QStringList sql;
        // Builds the ORDER BY terms the result is measured against. "Produttore DESC" becomes the
        // quoted column, the ENOCELL collation because it is text, DESC, and the engine's own
        // wording for where nulls go. A number key such as Quantita gets no collation. Any second
        // word counts as descending, so the data rows must not write ASC.
        for (const QString& key : keys.split(',')) {
            const QStringList words = key.split(' ');
            const bool text = cards->column(cards->columnIndex(words[0])).kind == db::FieldKind::Text;
            const bool descending = words.size() > 1;
            sql << '"' + words[0] + '"' + (text ? " COLLATE ENOCELL" : "") + (descending ? " DESC" : "")
                       + database->engine().nullsInOrder(descending);
        }
        QList<qint64> expected;
        {
            // The row id is the last key and ascending even after descending keys, which makes the
            // expected order complete: equal rows can stand in one way only. This query runs
            // before the trace is set, so its own ORDER BY is not counted.
            db::Statement st(*database, "SELECT \"ID\" FROM \"Schede\" ORDER BY " + sql.join(',') + ", \"ID\"");
            while (st.step())
                expected << st.integer(0);
        }
        // A server sorts with a collation of its own: there the order is
        // always the server's.
        int orderedReads = 0;
        if (!m_onServer)
            sqlite3_trace_v2(
                database->handle(), SQLITE_TRACE_STMT,
                [](unsigned, void* count, void*, void* sql) {
                    // The trace callback is a plain C function and can capture nothing, so the
                    // counter comes in through the context pointer. SQLite passes the statement's
                    // text as the last argument, and statements without ORDER BY are ignored.
                    if (std::strstr(static_cast<const char*>(sql), "ORDER BY"))
                        ++*static_cast<int*>(count);
                    return 0;
                },
                &orderedReads);
        cards->setSortedBy(keys.split(','));
        // The trace comes off before the walk below, so that only statements run by setSortedBy()
        // count. It also must not outlast the local counter it points to.
        if (!m_onServer)
            sqlite3_trace_v2(database->handle(), 0, nullptr, nullptr);
        QList<qint64> shown;
        for (cards->first(); !cards->eof(); cards->next())
            shown << cards->field("ID").asInteger();
        QCOMPARE(shown, expected);
        // Zero ordered reads must go with the keys marked as sorted in memory. For the date key
        // the check works the other way: at least one ORDER BY must have run.
        if (!m_onServer)
            QCOMPARE(orderedReads == 0, inMemory);
    }

    void navigationFlags()
    {
        cards->first();
        QVERIFY(cards->bof() && !cards->eof());
        // Going back from the first row is no error: the table stays there and still reports its
        // beginning.
        cards->prior();
        QVERIFY(cards->bof());
        cards->last();
        // After last() the end flag is set while the last row is still current and readable.
        // Reaching that row with next() does not set it, or the loop in names() would miss
        // Zibibbo.
        QVERIFY(cards->eof());
        QCOMPARE(cards->field("Descrizione").asString(), QStringLiteral("Zibibbo"));
        // Rows count from zero in the sorted order: Arneis 0, àrneis 1, Barbera 2, and so on to
        // etna at 5.
        cards->moveTo(2);
        QCOMPARE(cards->field("Descrizione").asString(), QStringLiteral("Barbera"));
        QVERIFY(cards->locate(QStringLiteral("Descrizione"), QStringLiteral("etna")));
        QCOMPARE(cards->currentRow(), 5);
        QVERIFY(!cards->locate(QStringLiteral("Descrizione"), QStringLiteral("ETNA"))); // exact only
        // A search that finds nothing leaves the current row where it was.
        QCOMPARE(cards->currentRow(), 5);
    }

    void textIsCutToItsWidth()
    {
        cards->append();
        // Both texts are longer than their columns, 60 characters for 50 and 120 for 100. They are
        // cut without an error, and the lengths are read back from the database to show what was
        // stored.
        cards->field("Descrizione").setAsString(QString(60, QLatin1Char('x')));
        cards->field("Note").setAsString(QString(120, QLatin1Char('n')));
        cards->post();
        // The new row is found by its note, because its name is nothing but repeated letters and
        // the other cards were given no note.
        QCOMPARE(dir->scalar("SELECT length(\"Descrizione\") FROM \"Schede\" WHERE \"Note\" LIKE 'n%'").toInt(), 50);
        QCOMPARE(dir->scalar("SELECT length(\"Note\") FROM \"Schede\" WHERE \"Note\" LIKE 'n%'").toInt(), 100);
    }

    void textIntoNumberFailsAndLeavesRowUnchanged()
    {
        cards->first();
        cards->edit();
        // A valid value is set first, so that the check after the failed assignment can tell "kept
        // the 5" from "went back to the stored 0".
        cards->field("Quantita").setAsFloat(5);
        QVERIFY_THROWS_EXCEPTION(AppError, cards->field("Quantita").setAsString(QStringLiteral("five")));
        QCOMPARE(cards->field("Quantita").asFloat(), 5.0);
        // Text set on a number field is read with a decimal comma: "4,5" becomes 4.5.
        cards->field("Prezzo_Acq").setAsString(QStringLiteral("4,5"));
        QCOMPARE(cards->field("Prezzo_Acq").asFloat(), 4.5);
        cards->cancel();
        // Cancelling drops the edits that succeeded too, and the quantity is again the 0 that
        // init() stored.
        QCOMPARE(cards->field("Quantita").asFloat(), 0.0);
    }

    void eventsRunInOrder()
    {
        QStringList log;
        // Runs inside append(), before the caller sets anything, and is the place for a new row's
        // defaults.
        cards->onNewRecord = [&](Table& t) {
            log << "new";
            t.field("Ricarico").setAsFloat(2.5);
        };
        // The field exists only in the table, not in the database, and can be added while the
        // table is open. Its value comes from the event below.
        cards->addCalculatedField(QStringLiteral("Valore"), db::FieldKind::Float);
        cards->onCalcFields = [&](Table& t) {
            t.field("Valore").setAsFloat(t.field("Quantita").asFloat() * t.field("Prezzo_Acq").asFloat());
        };
        cards->onAfterPost = [&](Table& t) { log << "posted " + t.field("Descrizione").asString(); };
        cards->onBeforeDelete = [&](Table& t) {
            log << "delete " + t.field("Descrizione").asString();
            // Throwing Abort from this event stops the deletion, and the exception goes on to the
            // caller of remove(). The new card has a quantity of 12, so it is refused; a card with
            // 0 would go.
            if (t.field("Quantita").asFloat() != 0)
                throw Abort();
        };
        cards->append();
        QVERIFY(!cards->isModified()); // defaults are not the user's changes
        QCOMPARE(cards->field("Ricarico").asFloat(), 2.5);
        cards->field("Descrizione").setAsString(QStringLiteral("Nuovo"));
        cards->field("Quantita").setAsFloat(12);
        cards->field("Prezzo_Acq").setAsFloat(4.5);
        // 12 times 4.5 is 54, read before the row is posted: setting a field runs the calculation
        // again on the values being edited.
        QCOMPARE(cards->field("Valore").asFloat(), 54.0); // recomputed while editing
        cards->post();
        QVERIFY_THROWS_EXCEPTION(Abort, cards->remove());
        // After the post the new card is still current, so remove() is aimed at it. The log shows
        // the event ran before the refusal, and the count below stays at 8, the seven cards and
        // the new one.
        QCOMPARE(log, (QStringList{"new", "posted Nuovo", "delete Nuovo"}));
        QCOMPARE(dir->scalar("SELECT count(*) FROM \"Schede\"").toInt(), 8);
        cards->first();
        QCOMPARE(cards->field("Valore").asFloat(), 0.0);
        QVERIFY_THROWS_EXCEPTION(AppError, cards->field("Valore").setAsFloat(1)); // not outside the event
    }

    // A calculated field is filled again in every later pass, not kept with the
    // row as first read: a value that depends on the day follows the day.
    void calculatedFieldsAreFilledAgainEachPass()
    {
        int day = 1;
        int filled = 0;
        cards->addCalculatedField(QStringLiteral("Pronto"), db::FieldKind::Integer);
        cards->onCalcFields = [&](Table& t) {
            ++filled;
            t.field("Pronto").setAsInteger(day);
        };
        // The column index lets valueAt() read the calculated field of a row that is not current,
        // without moving the table.
        const int pronto = cards->columnIndex("Pronto");
        cards->first();
        QCOMPARE(cards->field("Pronto").asInteger(), 1);
        day = 2;
        QCOMPARE(cards->field("Pronto").asInteger(), 1); // same pass
        cards->refreshCalculated();                      // a repaint, a report
        QCOMPARE(cards->field("Pronto").asInteger(), 2);
        // refreshCalculated() reaches other rows as well as the current one: row 3 shows the new
        // day though the table still stands on row 0.
        QCOMPARE(cards->valueAt(3, pronto).toInt(), 2);
        day = 3;
        cards->first();
        QCOMPARE(cards->valueAt(3, pronto).toInt(), 3);
        // A filter that reads no calculated field costs no event.
        cards->setRecordFilter([](Table& t) { return !t.field("Descrizione").asString().isEmpty(); });
        // Reset just before the filter goes on, so the count covers the judging of the seven rows
        // and nothing earlier.
        filled = 0;
        cards->setFiltered(true);
        QCOMPARE(filled, 0);
        cards->edit();
        day = 4;
        // Setting an ordinary field is enough to run the event, which picks up day 4 although no
        // new pass has begun.
        cards->field("Quantita").setAsFloat(3); // filled again while editing
        QCOMPARE(cards->field("Pronto").asInteger(), 4);
        cards->cancel();
    }

    // Texts made ahead for the rows held spare the next pass making them; a
    // row changed since gets its own again.
    void rowTextsMadeAhead()
    {
        // Matching is done on UTF-8 bytes and heeds case, so "a" is not found in Arneis or àrneis.
        // Held by reference, the needle can change between passes.
        QByteArray needle = "a";
        cards->setRecordFilter([&](Table& t) { return t.field("Descrizione").asString().toUtf8().contains(needle); });
        cards->setFiltered(true); // every row read and held
        int made = 0;
        cards->setRowText([&](Table& t) {
            ++made;
            return t.field("Descrizione").asString().toUtf8();
        });
        cards->setRecordFilter([&](Table& t) { return t.rowText().contains(needle); });
        cards->prepareRowTexts();
        // Seven texts for seven cards: they are made for all rows held, including those the filter
        // leaves out, since a later needle may match them.
        QCOMPARE(made, 7);
        needle = "ar";
        cards->first();
        // The new pass judges rows with "ar" from the texts already made; the callback does not
        // run again.
        QCOMPARE(made, 7);
        QCOMPARE(names(*cards), QStringList({"Barbera", "barolo"}));
        cards->first();
        cards->edit();
        cards->field("Descrizione").setAsString(QStringLiteral("Barbaresco"));
        cards->post();
        cards->prepareRowTexts();
        // Storing Barbaresco discarded the text of that one row, so preparing again makes one
        // more, 8 in all, and not another seven.
        QCOMPARE(made, 8);
        cards->first();
        QCOMPARE(made, 8);
        QCOMPARE(names(*cards), QStringList({"Barbaresco", "barolo"}));
    }

    // The row text is made once per row read from the database; a filter
    // known to take every row reads none, and one marked as narrowing judges
    // only the rows shown, with the same result as a full pass.
    void rowTextAndNarrowingPasses()
    {
        // Two counters keep apart the costs a pass can have: making a row's text and judging it
        // against the needle.
        int made = 0, judged = 0;
        cards->setRowText([&](Table& t) {
            ++made;
            return t.field("Descrizione").asString().toLower().toUtf8();
        });
        QByteArray needle;
        bool narrowing = false;
        cards->setRecordFilter([&](Table& t) {
            ++judged;
            return t.rowText().contains(needle);
        });
        bool everyRow = true;
        // The scope callback tells the table how the coming pass relates to the last one. It
        // promises something the table acts on: WithinLastPass is right only if no row left out
        // last time could match now, and EveryRow only if none would be refused.
        cards->setFilterScope([&] {
            return everyRow    ? Table::FilterScope::EveryRow
                   : narrowing ? Table::FilterScope::WithinLastPass
                               : Table::FilterScope::Unknown;
        });
        cards->setFiltered(true); // a filter known to take every row reads none
        QCOMPARE(judged, 0);
        QCOMPARE(made, 0);
        QCOMPARE(cards->recordCount(), 7);
        everyRow = false;
        needle = "a";
        cards->first();
        QCOMPARE(made, 7);
        QCOMPARE(judged, 7);
        // "r" is not a narrower form of "a", so the scope stays Unknown and the pass must be a
        // full one. àrneis shows why: its first letter is not the byte "a", so the last pass left
        // it out, yet it matches now.
        needle = "r";
        cards->first();
        QCOMPARE(names(*cards), QString::fromUtf8("Arneis,àrneis,Barbera,barolo").split(','));
        // A full pass judges the rows again but takes their texts as already made.
        QCOMPARE(made, 7);
        narrowing = true;
        needle = "rn";
        judged = 0;
        cards->first();
        // The pass for "r" showed four cards, and any text with "rn" in it also has "r", so
        // judging those four is enough.
        QCOMPARE(judged, 4);
        QCOMPARE(names(*cards), QString::fromUtf8("Arneis,àrneis").split(','));
        // A row changed is made again; a change by another process reads every row.
        cards->edit();
        cards->field("Descrizione").setAsString(QStringLiteral("Arneis Roero"));
        cards->post();
        // The text of the current row follows the post at once, before any new pass.
        QCOMPARE(cards->rowText(), QByteArray("arneis roero"));
        needle = "arneis r";
        cards->first();
        QCOMPARE(names(*cards), QStringList{"Arneis Roero"});
        dir->execSeenBy(*database,
                        "UPDATE \"Schede\" SET \"Descrizione\" = 'Arneis Rosso' WHERE \"Descrizione\" = 'Zibibbo'");
        judged = 0;
        cards->first();
        // The promise of narrowing covers only what the filter itself does. Zibibbo, absent from
        // the last pass, was renamed from outside to match, and judging only the shown rows would
        // miss it. All seven are therefore judged although narrowing is still set.
        QCOMPARE(judged, 7);
        QCOMPARE(names(*cards), (QStringList{"Arneis Roero", "Arneis Rosso"}));
    }

    void postAndCancelOfInsertAndEdit()
    {
        QSignalSpy states(cards.get(), &Table::stateChanged);
        cards->append();
        QCOMPARE(cards->state(), TableState::Insert);
        cards->field("Descrizione").setAsString(QStringLiteral("Scartato"));
        // Cancelling an insert takes the unsaved row away again and returns the table to Browse,
        // with seven rows as before.
        cards->cancel();
        QCOMPARE(cards->state(), TableState::Browse);
        QCOMPARE(cards->recordCount(), 7);

        cards->append();
        cards->field("Descrizione").setAsString(QStringLiteral("Vermentino"));
        cards->post();
        QCOMPARE(cards->recordCount(), 8);
        QCOMPARE(cards->field("Descrizione").asString(), QStringLiteral("Vermentino"));
        // No id was set by hand: after the post the table has the one the database gave and still
        // stands on the new row.
        QVERIFY(cards->field("ID").asInteger() > 0);

        cards->first();
        cards->edit();
        cards->field("Descrizione").setAsString(QStringLiteral("Changed"));
        cards->cancel();
        QCOMPARE(cards->field("Descrizione").asString(), QStringLiteral("Arneis"));
        cards->edit();
        cards->field("Codice").setAsString(QStringLiteral("ARN"));
        cards->post();
        QCOMPARE(dir->scalar("SELECT \"Codice\" FROM \"Schede\" WHERE \"Descrizione\" = 'Arneis'").toString(),
                 QStringLiteral("ARN"));
        // Four inserts or edits have been begun and ended by now, eight changes of state; the
        // check asks for at least six signals.
        QVERIFY(states.count() >= 6);

        // Moving away posts a changed row and abandons an unchanged one.
        cards->edit();
        cards->field("Codice").setAsString(QStringLiteral("ARN2"));
        cards->next();
        QCOMPARE(dir->scalar("SELECT \"Codice\" FROM \"Schede\" WHERE \"Descrizione\" = 'Arneis'").toString(),
                 QStringLiteral("ARN2"));
        // Nothing was entered in this new row, so moving to the first row drops it without storing
        // it, and the count stays at 8.
        cards->append();
        cards->first();
        QCOMPARE(dir->scalar("SELECT count(*) FROM \"Schede\"").toInt(), 8);
    }

    // A row posted takes its place in the sort order at once, current and
    // shown there, also in a filtered view and in a descending order.
    void postedRowTakesItsSortedPlace_data()
    {
        // Each row fills either the added or the renamed name and leaves the other empty; the body
        // chooses between insert and edit by which one is empty.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QString>("added");   // a new card's name, or empty
        QTest::addColumn<QString>("renamed"); // the first card renamed to, or empty
        QTest::addColumn<QString>("expected");
        QTest::newRow("new card") << "Descrizione" << false << "Bianco"
                                  << ""
                                  << "Arneis,àrneis,Barbera,barolo,Bianco,Élite,etna,Zibibbo";
        QTest::newRow("new card, accented") << "Descrizione" << false << "élan"
                                            << ""
                                            << "Arneis,àrneis,Barbera,barolo,élan,Élite,etna,Zibibbo";
        // The filter lets through the first five of the original names and any name it does not
        // know. Bianco therefore joins the view as a sixth row, while etna and Zibibbo stay out.
        QTest::newRow("new card, filtered") << "Descrizione" << true << "Bianco"
                                            << ""
                                            << "Arneis,àrneis,Barbera,barolo,Bianco,Élite";
        QTest::newRow("renamed") << "Descrizione" << false << ""
                                 << "Falanghina"
                                 << "àrneis,Barbera,barolo,Élite,etna,Falanghina,Zibibbo";
        QTest::newRow("renamed, filtered") << "Descrizione" << true << ""
                                           << "Bonarda"
                                           << "àrneis,Barbera,barolo,Bonarda,Élite";
        QTest::newRow("descending") << "Descrizione DESC" << false << "Bianco"
                                    << ""
                                    << "Zibibbo,etna,Élite,Bianco,barolo,Barbera,àrneis,Arneis";
        // The new card has no code and nulls come first, so it leads. The rest tie on 'X' and
        // follow in the order init() added them, which is why Zibibbo is second.
        QTest::newRow("null key first") << "Codice" << false << "Nebbiolo"
                                        << ""
                                        << "Nebbiolo,Zibibbo,àrneis,Arneis,barolo,Barbera,Élite,etna";
    }
    void postedRowTakesItsSortedPlace()
    {
        QFETCH(QString, key);
        QFETCH(bool, filtered);
        QFETCH(QString, added);
        QFETCH(QString, renamed);
        QFETCH(QString, expected);
        if (key == "Codice") {
            // Every card but the new one has the same code: ties go by row id.
            dir->execSeenBy(*database, "UPDATE \"Schede\" SET \"Codice\" = 'X'");
        }
        cards->setSortedBy({key});
        // A filter that lets the first five names through (and anything new).
        const QStringList before = names(*cards);
        // The list of names is taken before the filter is set and does not change after, so a
        // renamed card counts as unknown and stays in the view.
        cards->setRecordFilter([&](Table& t) {
            const QString name = t.field("Descrizione").asString();
            const qsizetype at = before.indexOf(name);
            return at < 0 || at < 5;
        });
        cards->setFiltered(filtered);
        QSignalSpy resets(cards.get(), &Table::viewReset);
        if (!added.isEmpty()) {
            // The insert starts at the first row, where the new card in most cases does not
            // belong, so the right place afterwards must come from the post.
            cards->first();
            cards->insert();
            cards->field("Descrizione").setAsString(added);
        } else {
            cards->first();
            cards->edit();
            cards->field("Descrizione").setAsString(renamed);
        }
        // Moving and inserting may have sent signals already; clearing them leaves just those of
        // the post to count.
        resets.clear();
        cards->post();
        QVERIFY(resets.count() >= 1); // grids follow the row
        const QString posted = added.isEmpty() ? renamed : added;
        QCOMPARE(cards->field("Descrizione").asString(), posted);
        QStringList shown;
        // Rows are read by index because names() would call first() and start a new pass. This
        // looks at the order exactly as the post left it.
        for (int row = 0; row < cards->recordCount(); ++row)
            shown << cards->valueAt(row, cards->columnIndex("Descrizione")).toString();
        QCOMPARE(shown, expected.split(','));
        // The row's place in the view and the current row must agree, or a grid would mark another
        // card than the one just stored.
        QCOMPARE(shown.indexOf(posted), cards->currentRow());
        // The place is the one the database gives when the rows are read again.
        if (!filtered) {
            cards->first();
            QCOMPARE(names(*cards), expected.split(','));
        }
    }

    void deleteMovesToNextRow()
    {
        cards->moveTo(1);
        // Removing àrneis at row 1 brings Barbera up to that place. Removing the last row leaves
        // nothing after it, so the table falls back to the one before, etna.
        cards->remove();
        QCOMPARE(cards->field("Descrizione").asString(), QStringLiteral("Barbera"));
        cards->last();
        cards->remove();
        QCOMPARE(cards->field("Descrizione").asString(), QStringLiteral("etna"));
        QCOMPARE(dir->scalar("SELECT count(*) FROM \"Schede\"").toInt(), 5);
    }

    void datesAndNulls()
    {
        cards->first();
        // An empty date reads as 0 and an empty yes/no as false, so isNull() is needed to tell
        // them from stored values.
        QCOMPARE(cards->field("Scadenza").asDateTime(), 0.0);
        QVERIFY(cards->field("Incarta").isNull());
        QCOMPARE(cards->field("Incarta").asBoolean(), false);
        cards->edit();
        // A date is a count of days with the time as a fraction: 46376 is the day and .5 is noon.
        cards->field("Scadenza").setAsDateTime(46376.5); // 2026-12-20 12:00
        cards->field("Incarta").setAsBoolean(true);
        cards->post();
        QCOMPARE(dir->scalar("SELECT \"Scadenza\" FROM \"Schede\" WHERE \"Descrizione\" = 'Arneis'").toString(),
                 QStringLiteral("2026-12-20 12:00:00"));
        cards->edit();
        // Zero stands for no date and is stored as null, not as a day, which matches how a null
        // reads back.
        cards->field("Scadenza").setAsDateTime(0);
        cards->post();
        QVERIFY(dir->scalar("SELECT \"Scadenza\" FROM \"Schede\" WHERE \"Descrizione\" = 'Arneis'").isNull());
    }

    // Stored date texts as rows are read: the two shapes the program writes,
    // and what another writer may have left.
    void storedDateTextsReadAsDays_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("days");
        QTest::newRow("day") << QVariant("2026-12-20") << 46376.0;
        QTest::newRow("day and time") << QVariant("2026-12-20 18:00:00") << 46376.75;
        // Day 1 is 1899-12-31, so day 0 is the day before, and one second is 1/86400 of a day.
        QTest::newRow("first second") << QVariant("1899-12-31 00:00:01") << 1.0 + 1.0 / 86400;
        QTest::newRow("blanks around") << QVariant(" 2026-12-20 ") << 46376.0;
        QTest::newRow("ISO with T") << QVariant("2026-12-20T06:00:00") << 46376.25;
        // February has no 30th. A text that is no real date or time reads as 0, the same as a
        // null, and raises no error; it is not moved on to a near day.
        QTest::newRow("no such day") << QVariant("2026-02-30") << 0.0;
        QTest::newRow("no such hour") << QVariant("2026-12-20 25:00:00") << 0.0;
        QTest::newRow("not a date") << QVariant("yesterday") << 0.0;
        QTest::newRow("letters in it") << QVariant("2026-1a-20") << 0.0;
        // A stored number is taken as the count of days itself, with no parsing.
        QTest::newRow("a number of days") << QVariant(46376.5) << 46376.5;
        QTest::newRow("null") << QVariant() << 0.0;
    }
    void storedDateTextsReadAsDays()
    {
        if (m_onServer)
            QSKIP("the server's date column takes dates alone");
        QFETCH(QVariant, stored);
        QFETCH(double, days);
        dir->exec("UPDATE \"Schede\" SET \"Scadenza\" = ? WHERE \"Descrizione\" = 'Arneis'", {stored});
        // The text was written past the table, so the database object is told that Schede has
        // changed before first() starts the pass that should show it.
        database->noteWrite(QStringLiteral("Schede"));
        cards->first();
        QCOMPARE(cards->field("Scadenza").asDateTime(), days);
        // The same value goes straight to the conversion function, so the field and the function
        // are held to one result.
        QCOMPARE(db::storedToDays(stored), days);
    }

    void changeByAnotherUserIsNotOverwritten()
    {
        // A second connection to the same database plays the other user. Its table is declared
        // after it and so is destroyed before it.
        db::Database other;
        other.setFileName(dir->databasePath());
        other.open();
        Table theirs(other, QStringLiteral("Schede"));
        theirs.setSortedBy({QStringLiteral("Descrizione")});
        theirs.open();

        cards->first();
        // Both tables begin editing Arneis before either stores it, so this one holds values that
        // are out of date by the time it posts.
        cards->edit();
        theirs.first();
        theirs.edit();
        theirs.field("Codice").setAsString(QStringLiteral("THEIRS"));
        // Taken before the other post: the wait further down is for a notice later than this mark,
        // and one that came in quickly would otherwise be counted as old.
        const quint64 seen = othersNotices(*database);
        theirs.post();
        cards->field("Codice").setAsString(QStringLiteral("MINE"));
        try {
            cards->post();
            QFAIL("the second post must fail");
        } catch (const AppError& e) {
            QVERIFY(e.message().contains(QStringLiteral("Another user changed")));
        }
        // The failed post leaves the row in edit, with the entered values still there, and the
        // caller decides; here it cancels, and the other user's code stands.
        QCOMPARE(cards->state(), TableState::Edit);
        cards->cancel();
        QCOMPARE(dir->scalar("SELECT \"Codice\" FROM \"Schede\" WHERE \"Descrizione\" = 'Arneis'").toString(),
                 QStringLiteral("THEIRS"));
        // Notice of the other connection's write may arrive late, so the test waits for it;
        // without the wait, first() could still show the old code.
        awaitOthersNotice(*database, seen);
        cards->first(); // the other process's change is read again
        QCOMPARE(cards->field("Codice").asString(), QStringLiteral("THEIRS"));
    }

    void rollbackRestoresRowsShown()
    {
        Table journal(*database, QStringLiteral("Giornale"));
        journal.open();
        {
            // Leaving the block without a commit rolls the work back. Inside it the table already
            // counts the posted row; after it the table must drop that row on its own, with no
            // call to first() or reopening.
            db::Transaction t(*database);
            journal.append();
            journal.field("Causale").setAsString(QStringLiteral("C"));
            journal.post();
            QCOMPARE(journal.recordCount(), 1);
        }
        QCOMPARE(journal.recordCount(), 0);
        QCOMPARE(dir->scalar("SELECT count(*) FROM \"Giornale\"").toInt(), 0);
    }

    void largeTableReadsRowsOnDemand()
    {
        // One statement makes 3000 rows with quantities 1 to 3000, so any row's quantity tells its
        // place in the order.
        dir->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 3000) "
                  "INSERT INTO \"Giornale\" (\"Causale\", \"Data\", \"Quantita\") SELECT 'C', '2026-01-01', i "
                  "FROM n");
        Table journal(*database, QStringLiteral("Giornale"));
        // Set before the table is opened, and far below the 3000 rows, so they cannot all be held
        // at once.
        journal.setCacheCapacity(100); // forces the on-demand path
        journal.setSortedBy({QStringLiteral("Quantita DESC")});
        journal.open();
        QCOMPARE(journal.recordCount(), 3000);
        QCOMPARE(journal.field("Quantita").asFloat(), 3000.0);
        journal.setRecordFilter([](Table& t) { return int(t.field("Quantita").asFloat()) % 1000 == 0; });
        journal.setFiltered(true);
        // The multiples of 1000 are 3000, 2000 and 1000, far apart in the table, so counting them
        // means judging rows well beyond those held. In descending order the last is 1000.
        QCOMPARE(journal.recordCount(), 3);
        journal.last();
        QCOMPARE(journal.field("Quantita").asFloat(), 1000.0);
    }

    // Rows read ahead a slice at a time: a change by another user between
    // slices starts the reading again, and once done the rows are in the
    // table's order and serve a filtered pass and a re-sort without a
    // statement.
    void rowsHeldAheadInSlices()
    {
        dir->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 4500) "
                  "INSERT INTO \"Giornale\" (\"Causale\", \"Data\", \"Quantita\") SELECT 'C', '2026-01-01', i "
                  "FROM n");
        Table journal(*database, QStringLiteral("Giornale"));
        journal.setSortedBy({QStringLiteral("Quantita DESC")});
        journal.open();
        // False means there is more to read, true that there is nothing left to do for now.
        // Callers repeat the call until it gives true.
        QVERIFY(!journal.holdRowsAhead(0)); // a first slice
        dir->execSeenBy(*database, "UPDATE \"Giornale\" SET \"Quantita\" = 9999 WHERE \"Quantita\" = 1");
        QVERIFY(journal.holdRowsAhead(0)); // nothing to read until the table is shown again
        // Showing the table again lets the reading resume with the change in it: the row that had
        // quantity 1, last before, now leads with 9999.
        journal.first();
        QCOMPARE(journal.field("Quantita").asFloat(), 9999.0);
        int slices = 0;
        while (!journal.holdRowsAhead(0))
            ++slices;
        // Each false answer is a slice with more to follow. At least three show that the 4500 rows
        // were read from the start again and in pieces.
        QVERIFY(slices >= 3);
        std::unique_ptr<StatementTrace> trace;
        // Set after the last slice, so it records only what the filter and the re-sort below would
        // run. On a server the pointer stays empty and the last check is passed over.
        if (!m_onServer)
            trace = std::make_unique<StatementTrace>(*database);
        journal.setRecordFilter([](Table& t) { return int(t.field("Quantita").asFloat()) % 1000 == 0; });
        journal.setFiltered(true);
        // The multiples of 1000 up to 4500 are four; 9999 leaves a remainder of 999 and is not
        // among them. Descending, the first is 4000, and after the re-sort it is 1000.
        QCOMPARE(journal.recordCount(), 4);
        QCOMPARE(journal.field("Quantita").asFloat(), 4000.0);
        journal.setSortedBy({QStringLiteral("Quantita")});
        QCOMPARE(journal.field("Quantita").asFloat(), 1000.0);
        if (trace)
            QVERIFY2(trace->readsAndWrites().isEmpty(), qPrintable(trace->readsAndWrites().join('\n')));
        journal.setFiltered(false);
        QCOMPARE(journal.recordCount(), 4500);
        journal.last();
        QCOMPARE(journal.field("Quantita").asFloat(), 9999.0);
    }

    // A row stored with a sort key unchanged keeps its place, and what was
    // made from its old values is made again: the search finds its new
    // text, a re-sort by the changed column puts it where it now belongs,
    // and the other rows keep theirs.
    void aRowStoredInPlaceIsSearchedAndSortedByItsNewValues()
    {
        // The text joins two columns, so it goes out of date when the producer changes even though
        // the name, the sort key, does not.
        cards->setRowText([](Table& t) {
            return (t.field("Descrizione").asString() + ' ' + t.field("Produttore").asString()).toLower().toUtf8();
        });
        cards->holdAllRows();
        // Sorting by producer and then back by name lets the table work out a producer order while
        // no card has one. The later sort by producer must not reuse it as it was.
        cards->setSortedBy({QStringLiteral("Produttore"), QStringLiteral("Descrizione")});
        cards->setSortedBy({QStringLiteral("Descrizione")});
        QVERIFY(cards->locate(QStringLiteral("Descrizione"), QStringLiteral("etna")));
        cards->edit();
        cards->field("Produttore").setAsString(QStringLiteral("Benanti"));
        cards->post();
        QCOMPARE(cards->field("Descrizione").asString(), QStringLiteral("etna"));
        QByteArray wanted = "benanti";
        cards->setRecordFilter([&wanted](Table& t) { return t.rowText().contains(wanted); });
        cards->setFiltered(true);
        // "benanti" is found only if the row's text was made again after the post.
        QCOMPARE(names(*cards), QStringList{QStringLiteral("etna")});
        cards->setFiltered(false);
        // Nulls come first in ascending order and last in descending, so etna, the one card with a
        // producer, leads. The others tie and follow by name.
        cards->setSortedBy({QStringLiteral("Produttore DESC"), QStringLiteral("Descrizione")});
        QCOMPARE(names(*cards).first(), QStringLiteral("etna"));
        QCOMPARE(names(*cards).mid(1), QString::fromUtf8("Arneis,àrneis,Barbera,barolo,Élite,Zibibbo").split(','));
    }

    // A row changed after the ranks were made: re-sorted in memory, the
    // rows are in the database's order whether the new value was one the
    // column held already (ranked as it), a new one or none.
    void aReSortAfterAChangeIsTheDatabaseOrder_data()
    {
        // The way the change reaches the table: posted through it, written by a statement and then
        // announced, or inserted by a statement and announced as new.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("producer");
        // Differs from the stored 'Rossi' in case alone, so the new value must be placed in step
        // with one the column already has.
        QTest::newRow("stored, a producer held") << "post" << QVariant("rossi");
        QTest::newRow("stored, a new producer") << "post" << QVariant("Aaa");
        QTest::newRow("stored, none") << "post" << QVariant();
        QTest::newRow("notice, a producer held") << "notice" << QVariant("BIANCHI");
        QTest::newRow("notice, a new producer") << "notice" << QVariant("Zeta");
        QTest::newRow("new card, a producer held") << "new" << QVariant("Rossi");
        QTest::newRow("new card, a new producer") << "new" << QVariant("Mezzo");
    }
    void aReSortAfterAChangeIsTheDatabaseOrder()
    {
        QFETCH(QString, how);
        QFETCH(QVariant, producer);
        // Producers are dealt out by row id in turn, Rossi, Bianchi and none, so the key has ties
        // and nulls before anything changes.
        dir->execSeenBy(*database, "UPDATE \"Schede\" SET \"Produttore\" = CASE WHEN \"ID\" % 3 = 0 THEN 'Rossi' "
                                   "WHEN \"ID\" % 3 = 1 THEN 'Bianchi' ELSE NULL END");
        cards->first();
        cards->holdAllRows();
        const QStringList byProducer{QStringLiteral("Produttore"), QStringLiteral("Descrizione")};
        cards->setSortedBy(byProducer); // its ranks made
        QVERIFY(cards->locate("Descrizione", QStringLiteral("etna")));
        if (how == "post") {
            cards->edit();
            cards->field("Produttore").setValue(producer);
            cards->post();
        } else if (how == "notice") {
            // Written on the table's own connection, as the data layer's operations write.
            const qint64 id = cards->field("ID").asInteger();
            db::Statement st(*database, "UPDATE \"Schede\" SET \"Produttore\" = ? WHERE \"ID\" = ?");
            st.bind(1, producer);
            st.bind(2, id);
            st.exec();
            // The statement went past the table, which holds its rows in memory, so it is handed
            // the row id and the new value of the changed column.
            cards->takeWrittenRow(id, {{"Produttore", producer}});
        } else {
            db::Statement st(*database, "INSERT INTO \"Schede\" (\"Descrizione\", \"Produttore\") VALUES ('Nuovo', ?)"
                                            + database->engine().insertedIdClause("\"ID\""));
            st.bind(1, producer);
            st.exec();
            // The new row is handed over with the id the database gave it and the columns that
            // were written.
            cards->takeNewRow(st.insertedId(), {{"Descrizione", QStringLiteral("Nuovo")}, {"Produttore", producer}});
        }
        // The table leaves the producer order here, so that going back to it below is a real
        // re-sort with the changed row in it.
        cards->setSortedBy({QStringLiteral("Descrizione")});
        int orderedReads = 0;
        if (!m_onServer)
            sqlite3_trace_v2(
                database->handle(), SQLITE_TRACE_STMT,
                [](unsigned, void* count, void*, void* sql) {
                    if (std::strstr(static_cast<const char*>(sql), "ORDER BY"))
                        ++*static_cast<int*>(count);
                    return 0;
                },
                &orderedReads);
        cards->setSortedBy(byProducer);
        if (!m_onServer)
            sqlite3_trace_v2(database->handle(), 0, nullptr, nullptr);
        // No ordered read may run, so the order below is the table's own work. On a server nothing
        // is traced and the counter stays zero.
        QCOMPARE(orderedReads, 0);
        QList<qint64> shown, expected;
        // Read by index, without first(), so that no new pass comes between the re-sort and the
        // comparison.
        for (int row = 0; row < cards->recordCount(); ++row)
            shown << cards->valueAt(row, cards->columnIndex("ID")).toLongLong();
        // The reference order from the database: both texts under the same collation, nulls placed
        // by the engine's clause, and the row id last to settle ties.
        db::Statement st(*database, "SELECT \"ID\" FROM \"Schede\" ORDER BY \"Produttore\" COLLATE ENOCELL ASC"
                                        + database->engine().nullsInOrder(false)
                                        + ", \"Descrizione\" COLLATE ENOCELL ASC, \"ID\"");
        while (st.step())
            expected << st.integer(0);
        QCOMPARE(shown, expected);
    }

    // Rows read ahead of need, while the program waits for the user, serve
    // the first filtered pass, search and re-sort without a statement; a row
    // in edit is not read over.
    void rowsHeldAheadServeTheFirstPasses()
    {
        if (m_onServer)
            QSKIP("the statements are counted on the file");
        // Reading ahead while a row is in edit must not replace that row. After the cancel, the
        // second call holds the rows with the row text already set.
        cards->edit();
        cards->holdAllRows();
        cards->cancel();
        cards->setRowText([](Table& t) { return t.field("Descrizione").asString().toLower().toUtf8(); });
        cards->holdAllRows();
        // Started once the reading is done, so a statement it records was run by the filter, the
        // walks or the re-sort.
        StatementTrace trace(*database);
        cards->setRecordFilter([](Table& t) { return t.rowText().contains('b'); });
        cards->setFiltered(true);
        // The texts are in lower case, so "b" finds Barbera by its capital too, and Zibibbo by the
        // letters in its middle.
        QCOMPARE(names(*cards), QStringList({"Barbera", "barolo", "Zibibbo"}));
        cards->setSortedBy({QStringLiteral("Descrizione DESC")});
        QCOMPARE(names(*cards), QStringList({"Zibibbo", "barolo", "Barbera"}));
        QVERIFY2(trace.readsAndWrites().isEmpty(), qPrintable(trace.readsAndWrites().join('\n')));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it has to be included
// here, after the class is complete.
ENOCELL_TEST_ON_BOTH_ENGINES(TableTest)
#include "TableTest.moc"
