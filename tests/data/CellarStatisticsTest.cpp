/*
 * Feeds known cards and journal rows to data::CellarStatistics and compares the labels and values
 * of each chart with figures worked out by hand. Most tests read one cellar, seeded once in
 * initTestCase and open until cleanupTestCase, so they must not write to it; tests that need other
 * data build an EngineCellar of their own. Stock charts come from the cards, movement charts from
 * the journal, and the value curve from both, going back from today's stock. The date is passed in
 * as an argument, so results do not depend on the day of the run.
 */
#include "EngineCellar.h"
#include "TestMain.h"

#include "data/CellarStatistics.h"
#include "db/Database.h"

#include <QTest>
#include <cmath>
#include <set>

// Lets a CardSelection travel through the QVariant behind QTest's data columns; it has to stand
// outside any namespace and before the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(data::CardSelection)

// The figures of every chart on a small cellar, computed by hand: the card
// criteria narrow cards and their journal rows alike, a reversed pair nets
// out, and the value curve ends at the stock's value.
class CellarStatisticsTest : public QObject {
    Q_OBJECT

    using Points = QList<QPair<QString, double>>;

    // Joins each label with its value, so that one comparison checks both, and their order too.
    static Points points(const data::ChartFigures& figures, size_t series = 0)
    {
        Points all;
        for (int i = 0; i < figures.labels.size(); ++i)
            all << qMakePair(figures.labels.at(i), figures.series.at(series).at(size_t(i)));
        return all;
    }
    // The points whose value is not zero.
    static Points nonZero(const data::ChartFigures& figures, size_t series)
    {
        // Months without movements keep their label with a 0, so this shortens a 24-month series
        // to what matters. Comparing exactly with 0.0 works because the seeded quantities are
        // whole numbers and opposite ones cancel completely.
        Points some;
        for (const auto& point : points(figures, series))
            if (point.second != 0.0)
                some << point;
        return some;
    }

    static void seed(const TempDataDir& dir)
    {
        // The values of each card below follow this order; a column added here needs a value in
        // all the rows.
        const QStringList columns = {"Codice",     "Descrizione", "Anno",     "Gruppo",     "Tipologia", "Regione",
                                     "Produttore", "Fornitore",   "Quantita", "Prezzo_Acq", "Incarta",   "Scadenza"};
        // Stock values used further on: 10 x 20 = 200, 6 x 10 = 60, 2 x 100 = 200, 0, 1 x 7 = 7
        // and 3 x 4 = 12, together 479. Changing a quantity or a price here shifts the expected
        // figures of most tests.
        const QList<QVariantList> cards = {
            {"A1", "Barolo", "2016", "Rossi", "Rosso", "Piemonte", "Conterno", "Enoteca", 10, 20, true, "2027-05-01"},
            {"B1", "Soave", "2022", "Bianchi", "Bianco", "Veneto", "Pieropan", "Enoteca", 6, 10, false, "2026-12-31"},
            {"C1", "Amarone", "2015", "Rossi", "Rosso", "Veneto", "Quintarelli", "Cantina", 2, 100, true, "2027-01-15"},
            // No stock: in no figure of the stock.
            {"D1", "Lambrusco", "2024", {}, "Rosso", "Emilia", "Medici", "Cantina", 0, 5, false, "2026-06-01"},
            // The producer differs from A1's only in case.
            {"E1", "Passito", "2019", "Dolci", "Dolce", "Toscana", "conterno", "Cantina", 1, 7, false, {}},
            {"F1", "Vino", "", {}, {}, {}, {}, {}, 3, 4, false, "2025-11-01 00:00:00"},
        };
        for (const QVariantList& card : cards) {
            QVariantMap values;
            for (int i = 0; i < columns.size(); ++i)
                values[columns.at(i)] = card.at(i);
            addCard(dir, values);
        }
        // One journal row. The quantity carries its sign, positive for kind C and negative for S,
        // and reverses holds the ID of the movement that this row takes back, or nothing.
        struct Movement {
            int id;
            const char* kind;
            QVariant day;
            const char* code;
            const char* name;
            const char* vintage;
            double quantity, price;
            QVariant reverses;
        };
        // The rows need not add up to the stock: the Soave ones make 6 - 1 + 1 + 1 = 7 against 6
        // on the card. A curve built forward from the journal would therefore miss the expected
        // values, which start from the stock.
        const Movement journal[] = {
            {1, "C", "2024-03-15", "A1", "Barolo", "2016", 12, 20, {}}, // before the 24 months
            {2, "C", "2024-04-01", "B1", "Soave", "2022", 6, 10, {}},   // the first of them
            {3, "S", "2025-01-20", "A1", "Barolo", "2016", -2, 20, {}},
            {4, "C", "2025-01-05 00:00:00", "C1", "Amarone", "2015", 2, 100, {}},
            {5, "C", "2026-02-10", "A1", "Barolo", "2016", 5, 20, {}}, // a load by mistake,
            {6, "S", "2026-03-02", "A1", "Barolo", "2016", -5, 20, 5}, // reversed the next month
            {7, "S", "2026-03-05", "B1", "Soave", "2022", -1, 10, {}}, // an unload reversed
            {8, "C", "2026-03-06", "B1", "Soave", "2022", 1, 10, 7},   // in the same month
            {9, "C", "2026-03-10", "X9", "Gone", "2000", 4, 50, {}},   // its card deleted since
            {10, "C", "2026-05-01", "B1", "Soave", "2022", 1, 10, {}}, // after today
            {11, "C", {}, "A1", "Barolo", "2016", 100, 20, {}},        // no date
        };
        for (const Movement& m : journal)
            dir.exec(R"(INSERT INTO "Giornale" ("ID","Causale","Data","Codice","Descrizione","Anno","Quantita",
                        "Prezzo_acq","Prezzo_ven","Storno") VALUES (?,?,?,?,?,?,?,?,0,?))",
                     {m.id, m.kind, m.day, m.code, m.name, m.vintage, m.quantity, m.price, m.reverses});
        // Completes the pairs: the reversing row names the reversed one in Storno, and here the
        // reversed row names its reversal in Stornato.
        dir.exec(R"(UPDATE "Giornale" SET "Stornato" = 6 WHERE "ID" = 5)");
        dir.exec(R"(UPDATE "Giornale" SET "Stornato" = 8 WHERE "ID" = 7)");
    }

    // Builds a selection with a single criterion. Names are compared by content through
    // QByteArray, since comparing the char pointers would compare addresses. Whatever is not one
    // of the first four names sets the supplier, so the spelling has to match exactly, in lower
    // case.
    static data::CardSelection only(const char* column, const QString& text)
    {
        data::CardSelection s;
        QString* field = QByteArray(column) == "gruppo"       ? &s.gruppo
                         : QByteArray(column) == "tipologia"  ? &s.tipologia
                         : QByteArray(column) == "regione"    ? &s.regione
                         : QByteArray(column) == "produttore" ? &s.produttore
                                                              : &s.fornitore;
        *field = text;
        return s;
    }

    const bool m_onServer;
    // Declared before the database opened from it, so that members are destroyed in the right
    // order: the connection first, then the cellar.
    std::unique_ptr<EngineCellar> m_cellar;
    std::unique_ptr<db::Database> m_database;
    // Fixed in March 2026, which makes the 24 months run from 2024-04 to 2026-03.
    const QDate m_today{2026, 3, 10};

public:
    explicit CellarStatisticsTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void initTestCase()
    {
        // Seeding once keeps the run short, at the price that the tests on this cellar may only
        // read it.
        m_cellar = std::make_unique<EngineCellar>(m_onServer, false, seed);
        m_database = m_cellar->open();
    }
    void cleanupTestCase()
    {
        // The database has to be closed before the cellar it was opened from goes away.
        m_database.reset();
        m_cellar.reset();
    }

    void stockFigures_data()
    {
        QTest::addColumn<int>("chart");
        QTest::addColumn<data::CardSelection>("selection");
        QTest::addColumn<Points>("expected");
        const data::CardSelection all;
        // These values index the array of figures in stockFigures, so both must keep the same
        // order.
        enum { Value, Region, Type, Due };
        // Rossi joins Barolo and Amarone, 200 + 200. The wine without a group appears under an
        // empty label with its 12, and is not left out.
        QTest::newRow("value by group") << int(Value) << all
                                        << Points{{"", 12}, {"Bianchi", 60}, {"Dolci", 7}, {"Rossi", 400}};
        // Veneto adds 6 and 2 bottles. Emilia is missing altogether, as its one wine has no stock:
        // a region with nothing in it gets no label, not a zero.
        QTest::newRow("bottles by region")
            << int(Region) << all << Points{{"", 3}, {"Piemonte", 10}, {"Toscana", 1}, {"Veneto", 8}};
        QTest::newRow("bottles by type") << int(Type) << all
                                         << Points{{"", 3}, {"Bianco", 6}, {"Dolce", 1}, {"Rosso", 12}};
        // Counts wines, not bottles: Barolo and Amarone make the 2 of 2027. Lambrusco would be due
        // in 2026 but has no stock, and Passito has no date, so neither is counted.
        QTest::newRow("wines due per year") << int(Due) << all << Points{{"2025", 1}, {"2026", 1}, {"2027", 2}};
        // Criteria narrow each other: the group alone gives 400, and the region leaves only
        // Amarone, 2 x 100.
        data::CardSelection redsOfVeneto = only("gruppo", "Rossi");
        redsOfVeneto.regione = "Veneto";
        QTest::newRow("group and region") << int(Value) << redsOfVeneto << Points{{"Rossi", 200}};
        // The card spelled conterno, with its one bottle in Toscana, stays out: criteria compare
        // case, unlike the grouping of labels.
        QTest::newRow("producer, exact case")
            << int(Region) << only("produttore", "Conterno") << Points{{"Piemonte", 10}};
        data::CardSelection sweetFromCantina = only("fornitore", "Cantina");
        sweetFromCantina.tipologia = "Dolce";
        QTest::newRow("supplier and type") << int(Value) << sweetFromCantina << Points{{"Dolci", 7}};
        // Barolo and Amarone are the cards marked for the wine list, 10 + 2 bottles.
        data::CardSelection wineList;
        wineList.onlyWineList = true;
        QTest::newRow("wine list only") << int(Type) << wineList << Points{{"Rosso", 12}};
        QTest::newRow("due, by supplier")
            << int(Due) << only("fornitore", "Enoteca") << Points{{"2026", 1}, {"2027", 1}};
        // The beginning of a group's name is not a match, and a selection without cards gives no
        // points at all.
        QTest::newRow("a text no card has") << int(Value) << only("gruppo", "Ross") << Points{};
    }
    void stockFigures()
    {
        QFETCH(int, chart);
        QFETCH(data::CardSelection, selection);
        QFETCH(Points, expected);
        const data::CellarStatistics statistics(*m_database);
        // All four charts are computed for every data row, though just the one named in the row is
        // compared.
        const data::ChartFigures figures[] = {
            statistics.stockValueByGroup(selection), statistics.bottlesByRegion(selection),
            statistics.bottlesByType(selection), statistics.winesDuePerYear(selection)};
        QCOMPARE(points(figures[chart]), expected);
    }

    void movementsPerMonthCoverTwoYearsAndNetOutReversals()
    {
        const data::CellarStatistics statistics(*m_database);
        const data::ChartFigures all = statistics.movementsPerMonth({}, m_today);
        // Each month of the period has a label, including those without movements.
        QCOMPARE(all.labels.size(), 24);
        QCOMPARE(all.labels.first(), "2024-04");
        QCOMPARE(all.labels.last(), "2026-03");
        // March: the reversal of February's load (-5) and the deleted card's
        // load (+4); the unload reversed in the same month leaves nothing.
        QCOMPARE(nonZero(all, 0), (Points{{"2024-04", 6}, {"2025-01", 2}, {"2026-02", 5}, {"2026-03", -1}}));
        // Unloads show as positive bottles, so the journal's -2 appears as 2. The -5 of March is
        // of kind S too, but as the reversal of a load it lowers the loads above.
        QCOMPARE(nonZero(all, 1), (Points{{"2025-01", 2}}));

        // With a criterion on the card, the row of the deleted card drops out, as there is no
        // group left to match. March is then -5, where the whole cellar showed -1.
        const data::ChartFigures reds = statistics.movementsPerMonth(only("gruppo", "Rossi"), m_today);
        QCOMPARE(nonZero(reds, 0), (Points{{"2025-01", 2}, {"2026-02", 5}, {"2026-03", -5}}));
        QCOMPARE(nonZero(reds, 1), (Points{{"2025-01", 2}}));
        // A year and a month later the first of these months has gone out.
        QCOMPARE(nonZero(statistics.movementsPerMonth({}, QDate(2026, 4, 30), 24), 0).first(),
                 (QPair<QString, double>{"2025-01", 2}));
    }

    void valueOverTimeWorksBackFromTheStock()
    {
        const data::CellarStatistics statistics(*m_database);
        // Each point is the stock's value less the value of movements dated after that month. The
        // undated load of 100 bottles would be worth 2000 and belongs to no month, so it must not
        // show anywhere.
        const data::ChartFigures all = statistics.valueOverTime({}, m_today);
        QCOMPARE(all.labels.size(), 24); // 2024-04 to 2026-03
        const auto at = [&all](const char* month) {
            return all.series[0].at(size_t(all.labels.indexOf(QLatin1String(month))));
        };
        // Stock 479, less the load of May 2026 (10) that has not happened by
        // the end of this month.
        QCOMPARE(at("2026-03"), 469.0);
        // March adds 4 x 50 for the deleted card and takes off 5 x 20 for the reversal, while the
        // Soave pair cancels: 469 - 100. Without a criterion the deleted card's load does count.
        QCOMPARE(at("2026-02"), 369.0); // before March's movements (+100)
        QCOMPARE(at("2026-01"), 269.0); // before the mistaken load
        QCOMPARE(at("2025-01"), 269.0);
        // January 2025 brought 2 x 100 of Amarone and lost 2 x 20 of Barolo: 269 - 160.
        QCOMPARE(at("2024-12"), 109.0); // before January 2025's +160
        QCOMPARE(at("2024-04"), 109.0); // after its +60, and the load of March 2024

        const data::ChartFigures reds = statistics.valueOverTime(only("gruppo", "Rossi"), m_today);
        QCOMPARE(reds.labels.first(), "2024-04");
        // Equal to today's 200 + 200, since the reds have no movement dated after March.
        QCOMPARE(reds.series[0].back(), 400.0);
        // Going back over the reversal adds its 5 x 20 again, so February stands above today's
        // value.
        QCOMPARE(reds.series[0].at(size_t(reds.labels.indexOf("2026-02"))), 500.0); // the load, not yet reversed
        // From 500, less the mistaken load of 100 and the 160 of January 2025.
        QCOMPARE(reds.series[0].at(size_t(reds.labels.indexOf("2024-12"))), 240.0);
    }

    void anEmptyJournalGivesTheStockForThisMonth()
    {
        const data::CellarStatistics statistics(*m_database);
        // Passito is the only wine of this group and has no journal row, so nothing is ever taken
        // off its 1 x 7.
        const data::ChartFigures none = statistics.valueOverTime(only("gruppo", "Dolci"), m_today);
        QCOMPARE(none.labels.size(), 24);
        // A set keeps equal values once, so a single 7 proves that all 24 months hold it.
        QCOMPARE(std::set<double>(none.series[0].begin(), none.series[0].end()), std::set<double>{7.0});
        const data::ChartFigures moves = statistics.movementsPerMonth(only("gruppo", "Dolci"), m_today);
        QCOMPARE(nonZero(moves, 0), Points{});
        QCOMPARE(nonZero(moves, 1), Points{});
    }

    // Names that differ only in case are one group, labelled as its first
    // card spells it; an accent makes another group; empty and missing are
    // one. Movements count by the month of their stored day, at any time.
    void trickyTextsAndTimesGiveTheSameFigures()
    {
        const auto seedTricky = [](const TempDataDir& dir) {
            // Quantities double from card to card and the price is 1, so a total tells exactly
            // which cards it contains: 15 = 1 + 2 + 4 + 8 for the spellings of Rossi, 96 = 32 + 64
            // for empty and missing. Vuoto has no stock and must not appear.
            const QList<QPair<QVariant, double>> groups = {{"ROSSI", 1},   {"rossi", 2},  {"Rossi", 4}, {"Rossi", 8},
                                                           {"Rossì", 16},  {"", 32},      {{}, 64},     {"l'Uva", 128},
                                                           {"L'uva", 256}, {"Luva", 512}, {"Vuoto", 0}};
            int n = 0;
            for (const auto& [group, bottles] : groups)
                addCard(dir, {{"Codice", QString("T%1").arg(++n)},
                              {"Gruppo", group},
                              {"Quantita", bottles},
                              {"Prezzo_Acq", 1.0}});
            // Times lie just before and just after the turn of a month, together with days stored
            // without a time; a day moved by a time zone or cut off at midnight would land in the
            // wrong month.
            const char* days[] = {"2026-01-31 23:59:59", "2026-02-01",          "2026-02-01 00:00:00",
                                  "2026-02-28 23:59",    "2026-03-01 00:00:01", "2026-03-31 23:59:59",
                                  "2026-04-01"};
            double quantity = 1;
            for (const char* day : days) {
                dir.exec(R"(INSERT INTO "Giornale" ("Causale", "Data", "Codice", "Quantita", "Prezzo_acq")
                            VALUES ('C', ?, 'T1', ?, 1))",
                         {day, quantity});
                // Doubling again makes each total readable: February is 2 + 4 + 8 = 14, March 16 +
                // 32 = 48.
                quantity *= 2;
            }
        };
        EngineCellar cellar(m_onServer, false, seedTricky);
        const auto database = cellar.open();
        const data::CellarStatistics statistics(*database);
        QCOMPARE(points(statistics.stockValueByGroup({})),
                 (Points{{"", 96}, {"l'Uva", 384}, {"Luva", 512}, {"ROSSI", 15}, {"Rossì", 16}}));
        // Three months back from 31 March start in January. The 64 bottles of 1 April are outside
        // this chart, yet the value curve below still has to take them off the stock.
        const data::ChartFigures moves = statistics.movementsPerMonth({}, QDate(2026, 3, 31), 3);
        QCOMPARE(points(moves), (Points{{"2026-01", 1}, {"2026-02", 14}, {"2026-03", 48}}));
        // The value at the end of each month: the stock (1023), less what
        // came after.
        QCOMPARE(points(statistics.valueOverTime({}, QDate(2026, 3, 31), 3)),
                 (Points{{"2026-01", 1023 - 64 - 48 - 14}, {"2026-02", 1023 - 64 - 48}, {"2026-03", 1023 - 64}}));
    }

    // Corrections of the stock are neither purchases nor sales: a series of
    // their own, netted, and the reversal of one is one too.
    void correctionsStandApartFromPurchasesAndSales()
    {
        const auto seedCounted = [](const TempDataDir& dir) {
            addCard(dir, {{"Codice", "A1"}, {"Descrizione", "Barolo"}, {"Quantita", 5}, {"Prezzo_Acq", 2.0}});
            // The values are kind, day, quantity, correction mark and reversed ID. The 3 in the
            // last row means the third row, which relies on IDs being numbered from 1 in the order
            // of insertion.
            const char* rows[] = {
                "('C', '2026-01-10', 12, NULL, NULL)", "('S', '2026-01-20', -3, NULL, NULL)",
                "('C', '2026-02-28', 5, 1, NULL)",     "('S', '2026-03-01', -4, 1, NULL)",
                "('S', '2026-03-02', -5, 1, 3)",
            };
            for (const char* row : rows)
                dir.exec(QString(R"(INSERT INTO "Giornale" ("Causale", "Data", "Quantita", "Rettifica", "Storno")
                                    VALUES %1)")
                             .arg(row));
            // Fills in what the five rows have in common, so it has to run after they are
            // inserted.
            dir.exec(R"(UPDATE "Giornale" SET "Codice" = 'A1', "Descrizione" = 'Barolo', "Prezzo_acq" = 2)");
        };
        EngineCellar cellar(m_onServer, false, seedCounted);
        const auto database = cellar.open();
        const data::CellarStatistics statistics(*database);
        const data::ChartFigures moves = statistics.movementsPerMonth({}, QDate(2026, 3, 31), 3);
        QCOMPARE(points(moves, 0), (Points{{"2026-01", 12}, {"2026-02", 0}, {"2026-03", 0}}));
        QCOMPARE(points(moves, 1), (Points{{"2026-01", 3}, {"2026-02", 0}, {"2026-03", 0}}));
        // Unlike purchases and sales, corrections keep their sign: March is -4 - 5 = -9, the
        // reversal included. The value curve follows from it at 2 a bottle: 5 bottles make 10 in
        // March, 14 make 28 in February and 9 make 18 in January.
        QCOMPARE(points(moves, 2), (Points{{"2026-01", 0}, {"2026-02", 5}, {"2026-03", -9}}));
        // The value follows the stock through all of them.
        QCOMPARE(points(statistics.valueOverTime({}, QDate(2026, 3, 31), 3)),
                 (Points{{"2026-01", 18}, {"2026-02", 28}, {"2026-03", 10}}));
    }

    // The shipped demo cellar, with its hundreds of movements, gives every
    // chart the same figures from the server as from the file (to a
    // millionth: each engine adds a day's rows in its own order).
    void theDemoCellarGivesTheFileFigures()
    {
        // The comparison opens both engines itself, so one run of it is enough and the run on the
        // file skips it.
        if (!m_onServer)
            QSKIP("compares the server with the file");
        const EngineCellar file(false, true), server(true, true);
        const auto a = file.open(), b = server.open();
        const data::CellarStatistics fromFile(*a), fromServer(*b);
        // A fixed day, so that both engines are asked for the same 24 months.
        const QDate today(2026, 12, 21);
        for (const data::CardSelection& selection : {data::CardSelection{}, only("gruppo", "Rossi")}) {
            // Gathers the charts of one engine in a fixed order, so that a single comparison
            // covers them and its index tells which chart differs.
            const auto all = [&](const data::CellarStatistics& s) {
                QList<Points> charts{points(s.stockValueByGroup(selection)),
                                     points(s.bottlesByRegion(selection)),
                                     points(s.bottlesByType(selection)),
                                     points(s.winesDuePerYear(selection)),
                                     points(s.movementsPerMonth(selection, today), 0),
                                     points(s.movementsPerMonth(selection, today), 1),
                                     points(s.valueOverTime(selection, today))};
                for (Points& chart : charts)
                    for (auto& point : chart)
                        point.second = std::round(point.second * 1e6) / 1e6;
                return charts;
            };
            const QList<Points> expected = all(fromFile);
            // Two empty results would be equal as well; this makes sure there is something to
            // compare.
            QVERIFY(!expected.first().isEmpty());
            QCOMPARE(all(fromServer), expected);
        }
    }

    void aQuoteInACriterionIsOnlyAText()
    {
        const data::CellarStatistics statistics(*m_database);
        // The whole text has to be taken as the name of a group. No card has such a group, so the
        // chart is empty; if the OR took effect, the regions of the entire stock would come back.
        QCOMPARE(points(statistics.bottlesByRegion(only("gruppo", "x' OR 1=1 --"))), Points{});
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(CellarStatisticsTest)
#include "CellarStatisticsTest.moc"
