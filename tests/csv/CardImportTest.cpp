/*
 * Follows card import from CSV text to stored rows: headers give a mapping, plan() counts and
 * refuses rows without storing them, and store() writes the cards with their journal entries. Most
 * tests open a Cellar on a temporary folder, run a source through plan and store, and read the
 * result back with SQL. The plan made from a source has to be handed to store together with that
 * source, which is read again. Refusals are compared as line number and token, so they do not
 * depend on a language.
 */
#include "TempDataDir.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "core/TranslationTable.h"
#include "data/CardColumns.h"
#include "data/CardImport.h"
#include "data/CardImportMapping.h"
#include "data/CsvExport.h"
#include "data/CsvReader.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Query.h"
#include "db/Table.h"

#include <QDate>
#include <QSet>
#include <QTest>

namespace {

// A fixed day handed to store(), so that the dates of cards and journal rows can be compared as
// the literal 2026-12-21.
double today() { return db::toDays(QDate(2026, 12, 21)); }

// A temporary data folder with its database open. The folder is declared first and so destroyed
// last, after the database that lives in it. With demo set, the folder starts with the demo cellar
// instead of no cards.
struct Cellar {
    TempDataDir dir;
    db::Database database;
    explicit Cellar(bool demo = false) : dir(demo)
    {
        database.setFileName(dir.databasePath());
        database.open();
    }
    QVariant scalar(const QString& sql) const { return dir.scalar(sql); }
};

// The rows of a CSV text, read as from a file.
std::unique_ptr<data::CsvSource> csv(const QString& text)
{
    return std::make_unique<data::CsvSource>(text.toUtf8(), QStringLiteral("test.csv"));
}

// The name is relative to the csv folder under the fixtures path, which is set when the tests are
// compiled.
std::unique_ptr<data::CsvSource> fixture(const char* name)
{
    return std::make_unique<data::CsvSource>(QStringLiteral(ENOCELL_TEST_FIXTURES "/csv/") + QLatin1String(name));
}

// The options a person gets by accepting what is proposed. The mapping runs parallel to the
// header: one target for each column, and an empty string for a column that is left out.
data::ImportOptions proposed(const data::RowSource& source, data::ExistingCards existing = data::ExistingCards::Update)
{
    data::ImportOptions options;
    options.mapping = data::guessCardMapping(source.header());
    options.existing = existing;
    return options;
}

// Counts, then stores, as the import window does.
data::CardImportPlan imported(db::Database& database, data::RowSource& source, data::ImportOptions options = {},
                              const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates))
{
    // An empty mapping stands for "guess from the header", so callers can pass {}; a mapping the
    // caller has filled in is left as it is.
    if (options.mapping.isEmpty())
        options.mapping = data::guessCardMapping(source.header());
    data::CardImport import(database, locale);
    auto plan = import.plan(source, options);
    // A check macro cannot be used here, as it returns without a value, so an import that does not
    // store ends the whole run.
    if (import.store(source, *plan, today()) != data::CardImport::Outcome::Stored)
        qFatal("the import did not store");
    return *plan;
}

// The refused rows on one line, such as "2 [CSV_NON_ANNO], 8 [CSV_NON_ANNO]"; an empty string
// means that none was refused.
QString reasons(const data::CardImportPlan& plan)
{
    QStringList lines;
    for (const data::ImportNote& r : plan.refused)
        lines << QString::number(r.line) + ' ' + r.reason.token();
    return lines.join(", ");
}

// The function returned shares ownership of the table, so it goes on working after this call ends
// and however often it is copied.
UserText::Translate language(const TempDataDir& dir, const char* file)
{
    auto table = std::make_shared<TranslationTable>();
    table->load(dir.file(QString::fromUtf8(file)));
    return [table](const QString& token) { return table->translate(token); };
}

}

// CSV rows into cards: the mapping proposed from the headers, what the plan
// counts and refuses, and the one transaction that stores it.
class CardImportTest : public QObject {
    Q_OBJECT

private slots:
    // Expected lists have one entry per header, in the same order. In the first case "Country"
    // becomes the group for new cards because no group column is there, while "Begin drinking" and
    // "iWine" match nothing and stay empty.
    void mappingFromHeaders()
    {
        // A cellar program's export, in its own words.
        QCOMPARE(data::guessCardMapping({"Wine", "Vintage", "Producer", "Varietal", "Region", "Country", "Location/Bin",
                                         "Quantity", "Price", "Value", "Begin drinking", "End drinking", "iWine"}),
                 QStringList({"Descrizione", "Anno", "Produttore", "Composizione", "Regione", "GruppoNuove",
                              "Collocazione", "Quantita", "Prezzo_Acq", "Valore", "", "Scadenza", ""}));
        // Italian, with accents and case of its own; a second column for a
        // field already taken is left out.
        QCOMPARE(data::guessCardMapping({"VINO", "Annata", "Quantità", "Prezzo d'acquisto", "Vitigno", "Note", "note"}),
                 QStringList({"Descrizione", "Anno", "Quantita", "", "Composizione", "Note", ""}));
        // A group named beside the country keeps the country out of it.
        QCOMPARE(data::guessCardMapping({"Name", "Country", "Group"}), QStringList({"Descrizione", "", "Gruppo"}));
        // This program's own list captions, in either shipped language.
        TempDataDir dir;
        // One set of names built from both languages, so that the same call has to recognise a
        // header in either of them.
        const auto names = data::captionHeaderNames({language(dir, "english.lng"), language(dir, "italiano.lng")});
        for (const char* file : {"english.lng", "italiano.lng"}) {
            const auto translate = language(dir, file);
            QStringList header, expected;
            // Headers and targets come from the same table, so a caption added there is tested
            // here without a change.
            for (const auto& c : data::kCardCaptions) {
                header << translate(QString::fromUtf8(c.token));
                expected << QString::fromUtf8(c.column);
            }
            QCOMPARE(data::guessCardMapping(header, names), expected);
        }
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<int>("created");
        QTest::addColumn<QString>("refused"); // line and reason token of each refused row
        const QString head = "Code,Wine,Vintage,Quantity,Price,End drinking,On wine list\n";
        // The second row gives only a code and a name: the other fields may be empty.
        QTest::newRow("good rows") << head + "A1,Barolo,2016,6,38.5,2030,yes\nA2,Soave,,,,,\n" << 2 << "";
        // "abcd" is refused, while "NV" is taken as a wine without a vintage, so one card of the
        // two is created.
        QTest::newRow("vintage") << head + "A1,Barolo,abcd,6,1,,\nA2,Soave,NV,1,1,,\n" << 1 << "2 [CSV_NON_ANNO]";
        QTest::newRow("number") << head + "A1,Barolo,2016,six,1,,\n" << 0 << "2 [CSV_NON_NUMERO]";
        // -2 reads well as a number, but a stock may not be below zero, hence a reason of its own.
        QTest::newRow("negative stock") << head + "A1,Barolo,2016,-2,1,,\n" << 0 << "2 [CSV_NEGATIVO]";
        // No order of day and month saves this value: there is no 31 February and no month 31.
        QTest::newRow("date") << head + "A1,Barolo,2016,1,1,31/02/2030,\n" << 0 << "2 [CSV_NON_DATA]";
        QTest::newRow("yes or no") << head + "A1,Barolo,2016,1,1,,perhaps\n" << 0 << "2 [CSV_NON_SI_NO]";
        // Two fields against seven in the header. Only that row is refused; the full one after it
        // is stored.
        QTest::newRow("too few fields") << head + "A1,Barolo\nA2,Soave,2020,1,1,,\n" << 1 << "2 [CSV_CAMPI]";
        QTest::newRow("too many fields") << head + "A1,Barolo,2016,1,1,,,extra\n" << 0 << "2 [CSV_CAMPI]";
        // Ten fields, three more than the header has. They are empty, so the row is accepted,
        // unlike the one above whose eighth field holds text.
        QTest::newRow("empty padding is fine") << head + "A1,Barolo,2016,1,1,,,,,\n" << 1 << "";
        QTest::newRow("no name") << head + "A1,,2016,1,1,,\n" << 0 << "2 [CSV_SENZA_NOME]";
        QTest::newRow("code twice") << head + "A1,Barolo,,,,,\nA1,Barolo bis,,,,,\n" << 1 << "3 [CSV_CODICE_DOPPIO]";
        QTest::newRow("quote never closed") << head + "A1,\"Barolo,2016,1,1,,\nA2,Soave,,,,,\n"
                                            << 1 << "2 [CSV_VIRGOLETTE_APERTE]";
        // 10 << 20 is 10,485,760 characters without a break. The line is refused as a whole and
        // reading goes on with the next one.
        QTest::newRow("10 MB line") << head + QString(10 << 20, u'x') + "\nA2,Soave,,,,,\n"
                                    << 1 << "2 [CSV_RIGA_LUNGA]";
        QTest::newRow("line numbers past quoted breaks") << head + "A1,\"Barolo\nCannubi\",x,,,,\n"
                                                         << 0 << "2 [CSV_NON_ANNO]";
    }
    void badInput()
    {
        QFETCH(QString, csv);
        QFETCH(int, created);
        QFETCH(QString, refused);
        Cellar cellar;
        // The fetched string hides the function of the same name, hence the :: in front.
        const auto source = ::csv(csv);
        // The Italian locale writes decimals with a comma, yet the good row has 38.5 with a point
        // and must still be accepted.
        const auto plan = imported(cellar.database, *source, {}, QLocale(QLocale::Italian, QLocale::Italy));
        QCOMPARE(reasons(plan), refused);
        QCOMPARE(plan.created, created);
        // The count in the plan is held against the table itself, so a refused row that was stored
        // all the same would show.
        QCOMPARE(cellar.scalar("SELECT count(*) FROM Schede").toInt(), created);
    }

    // The first data row is taken for the header and names no known column. That has to stop the
    // plan with a single error for the file, not with a refusal for every row.
    void withoutHeaderOneMessage()
    {
        Cellar cellar;
        const auto source = csv("BAR-16,Barolo,2016,6\nBAR-18,Barolo,2018,3\n");
        data::CardImport import(cellar.database);
        try {
            import.plan(*source, proposed(*source));
            QFAIL("a file without a header planned");
        } catch (const AppError& e) {
            QCOMPARE(e.text().token(), QString("[CSV_SENZA_INTESTAZIONE]"));
        }
    }

    void summaryNamesLinesAndReasons()
    {
        Cellar cellar;
        const auto source = csv("Wine,Vintage\nBarolo,2016\nSoave,abcd\n");
        const auto plan = data::CardImport(cellar.database).plan(*source, proposed(*source));
        const auto english = language(cellar.dir, "english.lng");
        QCOMPARE(plan->summary().text(english),
                 QString("New cards: 1, updated: 0, skipped: 0, rows refused: 1 — line 3: Vintage 'abcd' is not a "
                         "year from 1800 to %1")
                     .arg(QDate::currentDate().year() + 1));
        QCOMPARE(plan->reading().text(english),
                 QString("rows without a code matched by wine name, vintage and producer: 0."));
    }

    // The stock of a new card is a load of today; a stock an update changes is
    // a load or unload of the difference, and the card's last movement; skipping
    // leaves the card alone.
    void stockEqualsJournal()
    {
        Cellar cellar;
        // The default markup, which the new card below has to pick up: bought at 3, it sells at 3
        // x 2.5 = 7.5.
        cellar.dir.exec("UPDATE Configurazione SET Ricarico = 2.5");
        const qint64 kept = addCard(cellar.dir, {{"Codice", "OLD"},
                                                 {"Descrizione", "Old wine"},
                                                 {"Quantita", 10.0},
                                                 {"Prezzo_Acq", 4.0},
                                                 {"Note", "kept"}});
        // Gives the old card's 10 bottles their journal row, so that stock and journal agree
        // before the import. It takes ID 1, which the journal query below leaves out.
        cellar.dir.exec("INSERT INTO Giornale (Causale, Data, Codice, Quantita) VALUES ('C', '2026-01-01', 'OLD', 10)");
        // Three cases: OLD goes from 10 to 4 with its name and notes blank, NEW arrives with 6,
        // and NONE has no quantity at all.
        const auto source = csv("Code;Wine;Quantity;Price;Notes;Last movement\nOLD;;4;5;;01/03/2025\n"
                                "NEW;New wine;6;3;fresh;\nNONE;Empty;;;;\n");
        data::CardImport import(cellar.database);

        // Planning stores nothing, so the same import can plan twice from one source with
        // different options.
        const auto skipping = import.plan(*source, proposed(*source, data::ExistingCards::Skip));
        QCOMPARE(skipping->skipped, 1);
        QCOMPARE(skipping->created, 2);

        auto plan = import.plan(*source, proposed(*source));
        QCOMPARE(plan->updated, 1);
        // The added 0.7 is a time of day, as dates are counted in days. The stored dates must
        // still come out as the plain day, without a time.
        QCOMPARE(import.store(*source, *plan, today() + 0.7), data::CardImport::Outcome::Stored);
        // The update wrote what the file gives, and kept the rest; its last
        // movement is the unload just recorded, not the file's older date.
        QCOMPARE(cellar
                     .scalar(QString("SELECT Quantita || ' ' || Prezzo_Acq || ' ' || Descrizione || ' ' || Note "
                                     "|| ' ' || Ultimo_carico FROM Schede WHERE ID = %1")
                                 .arg(kept))
                     .toString(),
                 QString("4.0 5.0 Old wine kept 2026-12-21"));
        // A new card follows the card window's rules: the default markup, and
        // the selling price from it, as its journal row has it.
        QCOMPARE(cellar
                     .scalar("SELECT Ricarico || ' ' || Prezzo_Ven || ' ' || Ultimo_carico FROM Schede "
                             "WHERE Codice = 'NEW'")
                     .toString(),
                 QString("2.5 7.5 2026-12-21"));
        // No quantity means no movement, so the date of the last one stays null.
        QVERIFY(cellar.scalar("SELECT Ultimo_carico FROM Schede WHERE Codice = 'NONE'").isNull());
        // The journal holds the change and not the new stock: 4 - 10 gives an unload "S" of -6,
        // while the new card gets a load "C" of 6. Both carry the purchase price from the file.
        QCOMPARE(cellar
                     .scalar("SELECT group_concat(Causale || ' ' || Data || ' ' || Codice || ' ' || Quantita || ' ' "
                             "|| Prezzo_acq || ' ' || Prezzo_ven || ' ' || Rettifica, '; ') FROM Giornale WHERE ID > 1")
                     .toString(),
                 QString("S 2026-12-21 OLD -6.0 5.0 0.0 1; C 2026-12-21 NEW 6.0 3.0 7.5 1"));
        // Counts the cards whose stock is not the sum of their journal rows. A card without rows
        // counts as 0; one whose stock is null is not counted, since a comparison with null is
        // never true.
        QCOMPARE(cellar
                     .scalar("SELECT count(*) FROM Schede s WHERE Quantita <> "
                             "(SELECT coalesce(sum(Quantita), 0) FROM Giornale g WHERE g.Codice = s.Codice)")
                     .toInt(),
                 0);
    }

    // A country groups the cards the file adds; the group a card has stays,
    // unless the person maps the column to the group itself.
    void countryGroupsOnlyNewCards_data()
    {
        QTest::addColumn<QString>("countryTarget");
        QTest::addColumn<QString>("groups");
        // OLD keeps its own group, NEW and NOG take their country, and WITH takes the group its
        // row names.
        QTest::newRow("as proposed") << QString() << "OLD Rossi, NEW Italia, NOG Francia, WITH Bianchi";
        // Country and Group now both lead to the group field. The country's value is the one
        // stored, for the existing card OLD as well as for WITH, whose row names Bianchi.
        QTest::newRow("mapped to the group") << "Gruppo"
                                             << "OLD Italia, NEW Italia, NOG Francia, WITH Italia";
    }
    void countryGroupsOnlyNewCards()
    {
        QFETCH(QString, countryTarget);
        QFETCH(QString, groups);
        Cellar cellar;
        addCard(cellar.dir, {{"Codice", "OLD"}, {"Descrizione", "Old wine"}, {"Gruppo", "Rossi"}});
        const auto source = csv("Code;Wine;Country;Group\nOLD;;Italia;\nNEW;New wine;Italia;\n"
                                "NOG;No group;Francia;\nWITH;With group;Italia;Bianchi\n");
        data::ImportOptions options = proposed(*source);
        QCOMPARE(options.mapping, QStringList({"Codice", "Descrizione", "", "Gruppo"})); // a group column wins
        // Entry 2 is the Country column. The guess left it empty because the file also has a Group
        // column, so the target is set by hand.
        options.mapping[2] = countryTarget.isEmpty() ? QString(data::kNewCardGroupTarget) : countryTarget;
        imported(cellar.database, *source, options);
        // A card whose group is null would drop out of this list, as joining text to null gives
        // null; the comparison therefore also shows that no card was left without a group.
        QCOMPARE(cellar.scalar("SELECT group_concat(Codice || ' ' || Gruppo, ', ') FROM Schede").toString(), groups);
    }

    void cancelLeavesNothing()
    {
        Cellar cellar;
        QString text = "Wine,Quantity\n";
        // Enough rows for the progress function to be called several times, so that the cancelling
        // below falls in the middle of the work.
        for (int i = 0; i < 5000; ++i)
            text += QString("Wine %1,%2\n").arg(i).arg(i % 7);
        const auto source = csv(text);
        data::CardImport import(cellar.database);
        // A progress function that returns false ends the planning, and the plan returned is null.
        QVERIFY(!import.plan(*source, proposed(*source), [](int) { return false; }));
        auto plan = import.plan(*source, proposed(*source));
        int calls = 0;
        // The function agrees twice and refuses at the third call, when storing has already begun.
        // What was written by then has to be undone.
        QCOMPARE(import.store(*source, *plan, today(), [&calls](int) { return ++calls < 3; }),
                 data::CardImport::Outcome::Cancelled);
        // Cards and journal rows added up in one query: 0 means that neither table kept anything.
        QCOMPARE(cellar.scalar("SELECT (SELECT count(*) FROM Schede) + (SELECT count(*) FROM Giornale)").toInt(), 0);
        // And the database takes the same import afterwards.
        QCOMPARE(import.store(*source, *plan, today()), data::CardImport::Outcome::Stored);
        QCOMPARE(cellar.scalar("SELECT count(*) FROM Schede").toInt(), 5000);
    }

    // The order of day and month comes from the column's values, whatever the
    // locale; the person can still choose it, and the summary says which.
    void dateOrderFromTheFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("chosen"); // a DateOrder, Unknown for none
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("reading");
        // A value with 31 in first place cannot start with a month. That settles the order for the
        // whole column, against the American locale.
        QTest::newRow("Italian file, US machine") << "dates-day-first.csv"
                                                  << "en_US" << 0 << "2028-02-01 2027-12-31"
                                                  << "Dates read as day/month/year (as the file's values show)";
        QTest::newRow("US file, Italian machine") << "dates-month-first.csv"
                                                  << "it_IT" << 0 << "2035-12-31 2036-01-02"
                                                  << "Dates read as month/day/year (as the file's values show)";
        QTest::newRow("US file, British machine") << "dates-month-first.csv"
                                                  << "en_GB" << 0 << "2035-12-31 2036-01-02"
                                                  << "month/day/year";
        // The same file as in the first row, read the other way: 1 February 2028 becomes 2
        // January, and the value with day 31 gives no date because there is no month 31.
        QTest::newRow("chosen by the person") << "dates-day-first.csv"
                                              << "en_US" << int(data::DateOrder::MonthDayYear) << "2028-01-02"
                                              << "Dates read as month/day/year (as chosen)";
    }
    void dateOrderFromTheFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, locale);
        QFETCH(int, chosen);
        QFETCH(QString, days);
        QFETCH(QString, reading);
        Cellar cellar;
        const auto source = fixture(file.toUtf8().constData());
        data::ImportOptions options = proposed(*source);
        options.dateOrder = data::DateOrder(chosen);
        const auto plan = imported(cellar.database, *source, options, QLocale(locale));
        // The two fixtures fill different date columns, and the file's name tells which one to
        // read back.
        const QString column = file.contains("month") ? "Scadenza" : "Ultimo_carico";
        QCOMPARE(
            cellar.scalar(QString("SELECT group_concat(substr(%1, 1, 10), ' ') FROM Schede").arg(column)).toString(),
            days);
        // Only part of the text is compared, as reading() may hold other remarks beside the one on
        // dates.
        QVERIFY2(plan.reading().english().contains(reading), qPrintable(plan.reading().english()));
    }

    // 04/01/2030 is a valid date in both orders, so only the locale is left to decide. The
    // American one makes it 1 April, and the reading has to say that this was the reason.
    void dateOrderFromTheLocaleWhenNothingDecides()
    {
        Cellar cellar;
        const auto source = csv("Code,Wine,Due date\nA,Barolo,04/01/2030\n");
        const auto plan = imported(cellar.database, *source, {}, QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(cellar.scalar("SELECT substr(Scadenza, 1, 10) FROM Schede").toString(), QString("2030-04-01"));
        QVERIFY(plan.reading().english().contains("month/day/year (the locale's: nothing in the file decides)"));
    }

    // Thousands separators are never taken for decimals: the file's other
    // numbers, a currency sign or a second separator tell them apart, and a
    // value nothing decides is refused with its line.
    void thousandsSeparators_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("prices");
        QTest::addColumn<QString>("refused");
        // Expected cards are listed as code, quantity and price, so T1 has 3.5 in stock at 1250.
        QTest::newRow("decimal comma elsewhere") << "thousands-dot.csv"
                                                 << "T1 3.5 1250.0, T2 2.0 12.75"
                                                 << "";
        QTest::newRow("English grouping") << "thousands-comma.csv"
                                          << "E1 2.0 3250.0, E2 1.0 12.5"
                                          << "";
        // The two spaces after each code are an empty quantity: these rows have none.
        QTest::newRow("groupings that say themselves") << "thousands-groupings.csv"
                                                       << "G1  1250.0, G2  1250.0, G3  1250.0, G4  1250.0"
                                                       << "";
        // Without a hint, a number such as 1.250 may be 1250 or one and a quarter. The row is
        // refused and not guessed at, and H2 is still stored.
        QTest::newRow("nothing decides") << "thousands-undecided.tsv"
                                         << "H2  12.0"
                                         << "2 [CSV_NUMERO_AMBIGUO]";
    }
    void thousandsSeparators()
    {
        QFETCH(QString, file);
        QFETCH(QString, prices);
        QFETCH(QString, refused);
        Cellar cellar;
        const auto source = fixture(file.toUtf8().constData());
        const auto plan = imported(cellar.database, *source);
        QCOMPARE(reasons(plan), refused);
        // The coalesce keeps cards without a quantity in the list. A null would turn the whole
        // joined text into null, and group_concat leaves nulls out.
        QCOMPARE(cellar
                     .scalar("SELECT group_concat(Codice || ' ' || coalesce(Quantita, '') || ' ' || Prezzo_Acq, ', ') "
                             "FROM Schede")
                     .toString(),
                 prices);
    }

    // A code too long for its column is refused, never cut into another
    // card's code; any other text too long is cut and listed.
    void textsLongerThanTheirColumn()
    {
        Cellar cellar;
        // The code has exactly 13 characters, the most that the column takes, and is the beginning
        // of the code ABCDEFGHIJKLM-2 in the file. Had that one been cut to fit, the import would
        // have updated this card.
        addCard(cellar.dir, {{"Codice", "ABCDEFGHIJKLM"}, {"Descrizione", "Barolo Riserva"}, {"Prezzo_Acq", 40.0}});
        const auto source = fixture("long-code.csv");
        const auto plan = imported(cellar.database, *source);
        QCOMPARE(reasons(plan), QString("2 [CSV_CODICE_LUNGO]"));
        QCOMPARE(plan.updated, 0);
        QCOMPARE(cellar.scalar("SELECT Descrizione || ' ' || Prezzo_Acq FROM Schede WHERE Codice = 'ABCDEFGHIJKLM'")
                     .toString(),
                 QString("Barolo Riserva 40.0"));
        // No stock movement may have been recorded on the existing card's code either.
        QCOMPARE(cellar.scalar("SELECT count(*) FROM Giornale WHERE Codice = 'ABCDEFGHIJKLM'").toInt(), 0);
        // Cutting a name does not refuse its row: the cut is listed apart from the refusals.
        QCOMPARE(plan.cut.size(), 1);
        const QStringList lines = [&] {
            QStringList l;
            for (const UserText& t : plan.lines())
                l << t.text(language(cellar.dir, "english.lng"));
            return l;
        }();
        QCOMPARE(lines, QStringList({"line 2: the code 'ABCDEFGHIJKLM-2' is longer than 13 characters",
                                     "line 3: Wine name cut to 50 characters"}));
        QVERIFY(plan.reading().english().contains("texts cut: 1"));
        // The names the window and the command line show.
        QCOMPARE(plan.lines().last().text(language(cellar.dir, "italiano.lng")),
                 QString("riga 3: Descrizione: testo accorciato a 50 caratteri"));
    }

    // A quote left open, or text after a closing quote, refuses its line and
    // swallows none of the rows after it.
    void quotesThatDoNotClose()
    {
        Cellar cellar;
        const auto source = fixture("unclosed-quote.csv");
        const auto plan = imported(cellar.database, *source);
        QCOMPARE(reasons(plan), QString("2 [CSV_VIRGOLETTE_APERTE], 5 [CSV_TEXT_DOPO_VIRGOLETTE]"));
        QCOMPARE(cellar.scalar("SELECT group_concat(Codice || ' ' || Descrizione, ', ') FROM Schede").toString(),
                 QString("Q2 Soave, Q3 Chianti"));
    }

    void nonVintageMarks()
    {
        Cellar cellar;
        const auto source = fixture("vintages.csv");
        const auto plan = imported(cellar.database, *source);
        QCOMPARE(reasons(plan), QString("7 [CSV_NON_ANNO], 8 [CSV_NON_ANNO]"));
        QCOMPARE(cellar.scalar("SELECT group_concat(Codice || '=' || coalesce(Anno, ''), ' ') FROM Schede").toString(),
                 QString("V1= V2= V3= V4= V5=2016"));
    }

    // Rows without a code find the card by name, vintage and producer, so a
    // second import of the same file adds no card and loads nothing again.
    void rowsWithoutACode_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("stock");
        QTest::newRow("updating") << false << "6.0 3.0 4.0";
        QTest::newRow("skipping") << true << "6.0 3.0 4.0";
    }
    // Imports one file three times. The first adds three cards, the second finds all three by
    // name, vintage and producer whether it updates or skips, and the third, with the matching
    // turned off, adds them again.
    void rowsWithoutACode()
    {
        QFETCH(bool, skip);
        QFETCH(QString, stock);
        Cellar cellar;
        const auto source = fixture("no-code.csv");
        // The source is read again for each import, so it has to start from its first row every
        // time.
        QCOMPARE(imported(cellar.database, *source).created, 3);
        const auto again = imported(cellar.database, *source,
                                    proposed(*source, skip ? data::ExistingCards::Skip : data::ExistingCards::Update));
        QCOMPARE(again.created, 0);
        QCOMPARE(again.matchedByName, skip ? 3 : 3);
        QVERIFY(again.reading().english().contains("matched by wine name, vintage and producer: 3"));
        QCOMPARE(cellar.scalar("SELECT group_concat(Quantita, ' ') FROM Schede").toString(), stock);
        // Still the three loads of the first import. The stock in the file equals the stock on the
        // cards, so there is no difference to record.
        QCOMPARE(cellar.scalar("SELECT count(*) FROM Giornale").toInt(), 3);
        // Turned off, every row is a new card again.
        data::ImportOptions off = proposed(*source);
        off.matchWithoutCode = false;
        QCOMPARE(imported(cellar.database, *source, off).created, 3);
    }

    // Two imports counted against the same cellar: the second finds, in its
    // transaction, the cards the first stored, stores nothing and counts again.
    void aSecondImportCountsAgain()
    {
        Cellar cellar;
        // A second connection to the same database, as another running program would have.
        const auto other = cellar.dir.open();
        const auto source = csv("Code,Wine,Quantity\nC1,Barolo,6\nC2,Soave,3\n");
        data::CardImport first(cellar.database), second(*other);
        auto firstPlan = first.plan(*source, proposed(*source));
        // Both plans are made before either is stored, so both expect to create two cards.
        auto secondPlan = second.plan(*source, proposed(*source));
        QCOMPARE(secondPlan->created, 2);
        QCOMPARE(first.store(*source, *firstPlan, today()), data::CardImport::Outcome::Stored);
        // The second plan no longer fits the database. Nothing is stored, and the plan passed in
        // is counted again in place: from two created to none created and two updated.
        QCOMPARE(second.store(*source, *secondPlan, today()), data::CardImport::Outcome::Changed);
        QCOMPARE(secondPlan->created, 0);
        QCOMPARE(secondPlan->updated, 2);
        // The fresh count can now be stored. The quantities are those already on the cards, so the
        // stock stays at 6 + 3 = 9 and no second load enters the journal.
        QCOMPARE(second.store(*source, *secondPlan, today()), data::CardImport::Outcome::Stored);
        QCOMPARE(cellar.scalar("SELECT count(*) || ' ' || sum(Quantita) FROM Schede").toString(), QString("2 9.0"));
        QCOMPARE(cellar.scalar("SELECT sum(Quantita) FROM Giornale").toDouble(), 9.0);
    }

    // Every card of the demo cellar, exported in either flavour in every
    // locale the toolkit knows (every one Debian ships among them), imports
    // back as it was (a card without a selling price takes
    // the card window's default one).
    void roundTripInEveryLocale()
    {
        // The demo cellar is exported from one database and imported into another that starts
        // empty, so a card cannot be matched with itself.
        Cellar from(true), to;
        const auto english = language(from.dir, "english.lng");
        QVector<data::CsvColumn> columns;
        for (const auto& c : data::kCardCaptions)
            columns.append({QString::fromUtf8(c.column), english(QString::fromUtf8(c.token)), {}});
        // The exported headers are the English captions, and these names make sure that they are
        // recognised as such.
        const auto mapping = data::captionHeaderNames({english});
        db::Table cards(from.database, "Schede");
        cards.open();
        QStringList names;
        // The quote() around every value writes null as the word NULL, so null and empty text stay
        // different and one null does not blank the row. A selling price of 0 or null is replaced
        // by cost times markup, because the import fills it in that way.
        for (const auto& c : data::kCardCaptions)
            names << (QString(c.column) == "Prezzo_Ven"
                          ? QString("quote(coalesce(nullif(Prezzo_Ven, 0), Prezzo_Acq * Ricarico))")
                          : QString("quote(\"%1\")").arg(c.column));
        // One string for the whole table, sorted by code and name, because the cards' order of
        // storage is not part of what is compared.
        const QString rows = "SELECT group_concat(r, char(10)) FROM (SELECT " + names.join(" || '|' || ")
                             + " AS r FROM Schede ORDER BY Codice, Descrizione)";
        const QString expected = from.scalar(rows).toString();
        QSet<QString> seen;
        int tried = 0;
        for (const QLocale& locale :
             QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            // Locales that write the same file and read it with the same
            // fallbacks are one case.
            const auto sheet = data::CsvFlavour::spreadsheet(locale);
            // The key joins what makes one case differ from another: separator, decimal sign, date
            // format and the order of day and month used when the file does not decide.
            const QString kind = QString(sheet.separator) + sheet.decimalPoint + sheet.dateFormat
                                 + QString::number(int(data::dateOrderOf(locale)));
            if (seen.contains(kind))
                continue;
            seen.insert(kind);
            for (const bool spreadsheet : {true, false}) {
                const auto flavour = spreadsheet ? sheet : data::CsvFlavour::plain();
                data::CsvSource source(data::csvOfRows(cards, columns, flavour), "cards.csv");
                // One header for each caption. A separator that got into a caption unquoted would
                // change this number.
                QCOMPARE(source.header().size(), 27);
                data::ImportOptions options;
                options.mapping = data::guessCardMapping(source.header(), mapping);
                data::CardImport import(to.database, locale);
                auto plan = import.plan(source, options);
                const QString what = locale.name() + (spreadsheet ? " spreadsheet" : " plain");
                QVERIFY2(plan->refused.isEmpty(), qPrintable(what + ": " + plan->lines().value(0).english()));
                QCOMPARE(plan->created, 46);
                // An outer transaction around the store. Rolling it back empties the table again,
                // so the next case also finds no cards and creates all 46.
                to.database.begin();
                QCOMPARE(import.store(source, *plan, today()), data::CardImport::Outcome::Stored);
                // Read through the connection that did the storing, since the rows are not
                // committed and another connection would not see them.
                const QString got = [&] {
                    db::Query q(to.database);
                    q.setSql(rows);
                    q.open();
                    return q.text(0, 0);
                }();
                to.database.rollback();
                if (got != expected)
                    QFAIL(qPrintable(what + " differs"));
                ++tried;
            }
        }
        // Guards against a loop that skips nearly everything and passes for that reason. Each kind
        // of locale counts twice, once per flavour, so more than 40 means at least 21 kinds.
        QVERIFY2(tried > 40, qPrintable(QString::number(tried)));
    }
};

ENOCELL_TEST(CardImportTest)
#include "CardImportTest.moc"
