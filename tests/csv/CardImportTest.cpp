#include "TempDataDir.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "core/TranslationTable.h"
#include "data/CardColumns.h"
#include "data/CardImport.h"
#include "data/CardImportMapping.h"
#include "data/CsvExport.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Table.h"

#include <QDate>
#include <QTest>

namespace {

double today() { return db::toDays(QDate(2026, 12, 21)); }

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

data::CsvTable table(const QString& text) { return data::parseCsvTable(text, data::guessCsvSeparator(text)); }

QString reasons(const data::CardImportPlan& plan)
{
    QStringList lines;
    for (const data::ImportRefusal& r : plan.refused)
        lines << QString::number(r.line) + ' ' + r.reason.token();
    return lines.join(", ");
}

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
        const auto names = data::captionHeaderNames({language(dir, "english.lng"), language(dir, "italiano.lng")});
        for (const char* file : {"english.lng", "italiano.lng"}) {
            const auto translate = language(dir, file);
            QStringList header, expected;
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
        QTest::newRow("good rows") << head + "A1,Barolo,2016,6,38.5,2030,yes\nA2,Soave,,,,,\n" << 2 << "";
        QTest::newRow("vintage") << head + "A1,Barolo,abcd,6,1,,\nA2,Soave,NV,1,1,,\n" << 1 << "2 [CSV_NON_ANNO]";
        QTest::newRow("number") << head + "A1,Barolo,2016,six,1,,\n" << 0 << "2 [CSV_NON_NUMERO]";
        QTest::newRow("negative stock") << head + "A1,Barolo,2016,-2,1,,\n" << 0 << "2 [CSV_NEGATIVO]";
        QTest::newRow("date") << head + "A1,Barolo,2016,1,1,31/02/2030,\n" << 0 << "2 [CSV_NON_DATA]";
        QTest::newRow("yes or no") << head + "A1,Barolo,2016,1,1,,perhaps\n" << 0 << "2 [CSV_NON_SI_NO]";
        QTest::newRow("too few fields") << head + "A1,Barolo\nA2,Soave,2020,1,1,,\n" << 1 << "2 [CSV_CAMPI]";
        QTest::newRow("too many fields") << head + "A1,Barolo,2016,1,1,,,extra\n" << 0 << "2 [CSV_CAMPI]";
        QTest::newRow("empty padding is fine") << head + "A1,Barolo,2016,1,1,,,,,\n" << 1 << "";
        QTest::newRow("no name") << head + "A1,,2016,1,1,,\n" << 0 << "2 [CSV_SENZA_NOME]";
        QTest::newRow("code twice") << head + "A1,Barolo,,,,,\nA1,Barolo bis,,,,,\n" << 1 << "3 [CSV_CODICE_DOPPIO]";
        QTest::newRow("quote never closed") << head + "A1,\"Barolo,2016,1,1,,\nA2,Soave,,,,,\n"
                                            << 1 << "2 [CSV_VIRGOLETTE_APERTE]";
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
        const auto csvTable = table(csv);
        data::CardImport import(cellar.database, QLocale(QLocale::Italian, QLocale::Italy));
        const auto plan = import.plan(csvTable, data::guessCardMapping(csvTable.header), data::ExistingCards::Update);
        QVERIFY(plan);
        QCOMPARE(reasons(*plan), refused);
        QCOMPARE(plan->created, created);
        QVERIFY(import.store(*plan, today()));
        QCOMPARE(cellar.scalar("SELECT count(*) FROM Schede").toInt(), created);
    }

    void withoutHeaderOneMessage()
    {
        Cellar cellar;
        const auto csvTable = table("BAR-16,Barolo,2016,6\nBAR-18,Barolo,2018,3\n");
        data::CardImport import(cellar.database);
        try {
            import.plan(csvTable, data::guessCardMapping(csvTable.header), data::ExistingCards::Update);
            QFAIL("a file without a header planned");
        } catch (const AppError& e) {
            QCOMPARE(e.text().token(), QString("[CSV_SENZA_INTESTAZIONE]"));
        }
    }

    void summaryNamesLinesAndReasons()
    {
        Cellar cellar;
        const auto csvTable = table("Wine,Vintage\nBarolo,2016\nSoave,abcd\n");
        const auto plan = data::CardImport(cellar.database)
                              .plan(csvTable, data::guessCardMapping(csvTable.header), data::ExistingCards::Update);
        QCOMPARE(
            plan->summary().text(language(cellar.dir, "english.lng")),
            QString("New cards: 1, updated: 0, skipped: 0, rows refused: 1 — line 3: Vintage 'abcd' is not a year"));
    }

    // The stock of a new card is a load of today; a stock an update changes is
    // a load or unload of the difference; skipping leaves the card alone.
    void stockEqualsJournal()
    {
        Cellar cellar;
        cellar.dir.exec("UPDATE Configurazione SET Ricarico = 2.5");
        const qint64 kept = addCard(cellar.dir, {{"Codice", "OLD"},
                                                 {"Descrizione", "Old wine"},
                                                 {"Quantita", 10.0},
                                                 {"Prezzo_Acq", 4.0},
                                                 {"Note", "kept"}});
        cellar.dir.exec("INSERT INTO Giornale (Causale, Data, Codice, Quantita) VALUES ('C', '2026-01-01', 'OLD', 10)");
        const auto csvTable = table(
            "Code;Wine;Quantity;Price;Notes\nOLD;;4;5;\nNEW;New wine;6;3;fresh\nNONE;Empty;;;\n");
        data::CardImport import(cellar.database);

        const auto skipping = import.plan(csvTable, data::guessCardMapping(csvTable.header), data::ExistingCards::Skip);
        QCOMPARE(skipping->skipped, 1);
        QCOMPARE(skipping->created, 2);

        const auto plan = import.plan(csvTable, data::guessCardMapping(csvTable.header), data::ExistingCards::Update);
        QCOMPARE(plan->updated, 1);
        QVERIFY(import.store(*plan, today() + 0.7));
        // The update wrote what the file gives, and kept the rest.
        QCOMPARE(cellar
                     .scalar(QString("SELECT Quantita || ' ' || Prezzo_Acq || ' ' || Descrizione || ' ' || Note "
                                     "|| ' ' || Ultimo_carico FROM Schede WHERE ID = %1")
                                 .arg(kept))
                     .toString(),
                 QString("4.0 5.0 Old wine kept 2026-12-21"));
        QCOMPARE(cellar.scalar("SELECT Ricarico || ' ' || Ultimo_carico FROM Schede WHERE Codice = 'NEW'").toString(),
                 QString("2.5 2026-12-21"));
        QVERIFY(cellar.scalar("SELECT Ultimo_carico FROM Schede WHERE Codice = 'NONE'").isNull());
        QCOMPARE(cellar
                     .scalar("SELECT group_concat(Causale || ' ' || Data || ' ' || Codice || ' ' || Quantita || ' ' "
                             "|| Prezzo_acq || ' ' || Prezzo_ven || ' ' || Rettifica, '; ') FROM Giornale WHERE ID > 1")
                     .toString(),
                 QString("S 2026-12-21 OLD -6.0 5.0 0.0 1; C 2026-12-21 NEW 6.0 3.0 7.5 1"));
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
        QTest::newRow("as proposed") << QString() << "OLD Rossi, NEW Italia, NOG Francia, WITH Bianchi";
        QTest::newRow("mapped to the group") << "Gruppo"
                                             << "OLD Italia, NEW Italia, NOG Francia, WITH Italia";
    }
    void countryGroupsOnlyNewCards()
    {
        QFETCH(QString, countryTarget);
        QFETCH(QString, groups);
        Cellar cellar;
        addCard(cellar.dir, {{"Codice", "OLD"}, {"Descrizione", "Old wine"}, {"Gruppo", "Rossi"}});
        const auto csvTable = table("Code;Wine;Country;Group\nOLD;;Italia;\nNEW;New wine;Italia;\n"
                                    "NOG;No group;Francia;\nWITH;With group;Italia;Bianchi\n");
        QStringList mapping = data::guessCardMapping(csvTable.header);
        QCOMPARE(mapping, QStringList({"Codice", "Descrizione", "", "Gruppo"})); // a group column wins
        mapping[2] = countryTarget.isEmpty() ? QString(data::kNewCardGroupTarget) : countryTarget;
        data::CardImport import(cellar.database);
        const auto plan = import.plan(csvTable, mapping, data::ExistingCards::Update);
        QVERIFY(import.store(*plan, today()));
        QCOMPARE(cellar.scalar("SELECT group_concat(Codice || ' ' || Gruppo, ', ') FROM Schede").toString(), groups);
    }

    void cancelLeavesNothing()
    {
        Cellar cellar;
        QString csv = "Wine,Quantity\n";
        for (int i = 0; i < 5000; ++i)
            csv += QString("Wine %1,%2\n").arg(i).arg(i % 7);
        const auto csvTable = table(csv);
        data::CardImport import(cellar.database);
        const auto mapping = data::guessCardMapping(csvTable.header);
        QVERIFY(!import.plan(csvTable, mapping, data::ExistingCards::Update, [](int) { return false; }));
        const auto plan = import.plan(csvTable, mapping, data::ExistingCards::Update);
        int calls = 0;
        QVERIFY(!import.store(*plan, today(), [&calls](int) { return ++calls < 3; }));
        QCOMPARE(cellar.scalar("SELECT (SELECT count(*) FROM Schede) + (SELECT count(*) FROM Giornale)").toInt(), 0);
        // And the database takes the same import afterwards.
        QVERIFY(import.store(*plan, today()));
        QCOMPARE(cellar.scalar("SELECT count(*) FROM Schede").toInt(), 5000);
    }

    // Every card of the demo cellar, exported plain and imported into an
    // empty cellar, comes back as it was; the spreadsheet flavour reads back
    // into the same columns and values.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("spreadsheet");
        QTest::newRow("plain") << false;
        QTest::newRow("spreadsheet, Italian") << true;
    }
    void roundTrip()
    {
        QFETCH(bool, spreadsheet);
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        Cellar from(true), to;
        const auto english = language(from.dir, "english.lng");
        QVector<data::CsvColumn> columns;
        for (const auto& c : data::kCardCaptions)
            columns.append({QString::fromUtf8(c.column), english(QString::fromUtf8(c.token)), {}});
        db::Table cards(from.database, "Schede");
        cards.open();
        const data::CsvFlavour flavour = spreadsheet ? data::CsvFlavour::spreadsheet(italian)
                                                     : data::CsvFlavour::plain();
        const QString file = to.dir.file("cards.csv");
        data::exportCsv(cards, columns, flavour, file);

        const data::CsvText text = data::readCsvText(file);
        QCOMPARE(text.encoding, QString("UTF-8"));
        QCOMPARE(data::guessCsvSeparator(text.text), spreadsheet ? QChar(u';') : QChar(u','));
        const auto csvTable = data::parseCsvTable(text.text, data::guessCsvSeparator(text.text));
        QCOMPARE(csvTable.header.size(), 27);
        QCOMPARE(csvTable.rows.size(), 46);
        data::CardImport import(to.database, italian);
        const auto plan = import.plan(csvTable,
                                      data::guessCardMapping(csvTable.header, data::captionHeaderNames({english})),
                                      data::ExistingCards::Update);
        QCOMPARE(reasons(*plan), QString());
        QCOMPARE(plan->created, 46);
        QVERIFY(import.store(*plan, today()));

        QStringList names;
        for (const auto& c : data::kCardCaptions)
            names << QString("quote(\"%1\")").arg(c.column);
        const QString rows = "SELECT group_concat(r, char(10)) FROM (SELECT " + names.join(" || '|' || ")
                             + " AS r FROM Schede ORDER BY Codice, Descrizione)";
        QCOMPARE(to.scalar(rows).toString(), from.scalar(rows).toString());
    }
};

ENOCELL_TEST(CardImportTest)
#include "CardImportTest.moc"
