/*
 * Runs small report templates through the Preparer and checks what lands on the pages: lines of
 * text, positions, page counts and error messages. Mostly, cards() supplies the table, text()
 * writes the text objects that go with the bands, run() prepares the report and lines() reads a
 * page back as strings. Band heights and margins are round numbers, so the rows that fit on a page
 * can be counted by hand. The data sets count their begin and end calls, which shows whether a run
 * released what it opened, also after an error.
 */
#include "Helpers.h"
#include "TestMain.h"
#include "core/Errors.h"
#include "report/MemoryDataSet.h"
#include "report/Preparer.h"

#include <QLocale>
#include <QTest>

using namespace report;

namespace {

// Handed to each Preparer here, so that nothing printed depends on the day the tests run.
const QDateTime moment(QDate(2026, 12, 20), QTime(10, 0));

// Zero rows means the five named cards, not an empty table; the test for an empty table builds its
// own. With a count, card i is called "Wine i" and has Quantita i, so n cards add up to n(n+1)/2.
std::unique_ptr<MemoryDataSet> cards(int rows = 0)
{
    auto data = std::make_unique<MemoryDataSet>(
        "Schede", QStringList{"Descrizione", "Gruppo", "Tipologia", "Quantita", "Scorta"});
    if (rows == 0) {
        // The cards already stand in the order of Gruppo and then Tipologia, which the group tests
        // need because a group ends where its condition changes from one row to the next. Quantita
        // comes to 20 for Bianchi and 10 for Rossi.
        data->addRow({"Arneis", "Bianchi", "Fermo", 6.0, 2.0});
        data->addRow({"Soave", "Bianchi", "Fermo", 4.0, 6.0});
        data->addRow({"Prosecco", "Bianchi", "Spumante", 10.0, 12.0});
        data->addRow({"Barolo", "Rossi", "Fermo", 3.0, 1.0});
        data->addRow({"Chianti", "Rossi", "Fermo", 7.0, 12.0});
    }
    for (int i = 1; i <= rows; ++i)
        data->addRow({QString("Wine %1").arg(i), "G", "T", double(i), 0.0});
    return data;
}

// Empty lines are dropped, so a text that prints as nothing leaves no entry and the indexes count
// printed lines.
QStringList lines(const PreparedPage& page) { return page.text().split('\n', Qt::SkipEmptyParts); }

// The default margins leave 277 mm of a 297 mm page; the row counts below are worked out from
// that.
PreparedReport run(const QString& objects, const QList<DataSet*>& data,
                   const QString& pageAttributes = "marginTop=\"10\" marginBottom=\"10\"")
{
    return Preparer(helpers::page(objects, pageAttributes), data, "prep.frf", moment).prepare("t");
}

// Writes one text object, 150 mm wide and unwrapped, so that it comes out as one line. The body
// goes into the XML as it is, so a < in an expression has to be given as &lt;.
const char* text(double y, const char* body, double height = 5)
{
    // Keeps the bytes behind the returned pointers alive for the whole run. Several calls often
    // stand in one arg() list, so a single buffer would be overwritten before it was read. When
    // the list grows it moves its QByteArray handles, not the characters they point to, so earlier
    // pointers stay good.
    static QList<QByteArray> keep;
    keep << QString("<text x=\"10\" y=\"%1\" width=\"150\" height=\"%2\" wrap=\"false\">%3</text>")
                .arg(y)
                .arg(height)
                .arg(body)
                .toUtf8();
    return keep.last().constData();
}

}

class TestPreparation : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test. The expected lines contain printed numbers, so the default
    // locale is set here and not taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void groupsPrintHeadersFootersAndTotals()
    {
        auto data = cards();
        // Footers pair with headers from the inside out: the first groupFooter closes Tipologia,
        // the second closes Gruppo. One condition is written with brackets and the other without,
        // and the data set carries a form name in front; all of these forms must work.
        const QString t = QString(R"(
            <band type="reportTitle" y="0" height="6"/>%1
            <band type="groupHeader" y="10" height="6" condition="[Gruppo]"/>%2
            <band type="groupHeader" y="20" height="6" condition="Tipologia"/>%3
            <band type="masterData" y="30" height="6" dataSet="MainForm.Schede"/>%4
            <band type="groupFooter" y="40" height="6"/>%5
            <band type="groupFooter" y="50" height="6"/>%6
            <band type="reportSummary" y="60" height="6"/>%7)")
                              .arg(text(0, "Title"), text(10, "G [Gruppo]"), text(20, "T [Tipologia]"),
                                   text(30, "[LINE#]. [Descrizione] [Quantita]"),
                                   text(40, "end T [Tipologia]: [SUM(Quantita)]"),
                                   text(50, "end G [Gruppo]: [SUM(Quantita)] in [COUNT()]"),
                                   text(60, "all [SUM(Quantita)] [COUNT()] [AVG(Quantita)] [MIN(Descrizione)] "
                                            "[MAX(Quantita)] last [Descrizione]"));
        PreparedReport out = run(t, {data.get()});
        QCOMPARE(out.pageCount(), 1);
        // After Soave the Tipologia changes, so its footer prints 6 + 4 = 10 and still names the
        // group being closed, Fermo, not the one about to open. When Gruppo changes, the inner
        // group closes before the outer one. LINE# runs on across groups, and the summary still
        // sees the last row: 30 over 5 cards gives the average 6.
        QCOMPARE(lines(out.pages[0]),
                 (QStringList{"Title", "G Bianchi", "T Fermo", "1. Arneis 6", "2. Soave 4", "end T Fermo: 10",
                              "T Spumante", "3. Prosecco 10", "end T Spumante: 10", "end G Bianchi: 20 in 3", "G Rossi",
                              "T Fermo", "4. Barolo 3", "5. Chianti 7", "end T Fermo: 10", "end G Rossi: 10 in 2",
                              "all 30 5 6 Arneis 10 last Chianti"}));
    }

    void rowsThatFailTheFilterAreLeftOut()
    {
        auto data = cards();
        PreparedReport out = run(
            QString(R"(<band type="masterData" y="0" height="6" dataSet="Schede" filter="Quantita &lt; Scorta"/>%1
                                        <band type="reportSummary" y="10" height="6"/>%2)")
                .arg(text(0, "[Descrizione]"), text(10, "[COUNT()] [SUM(Scorta - Quantita)]")),
            {data.get()});
        // Soave (4 of 6), Prosecco (10 of 12) and Chianti (7 of 12) pass the filter. The totals
        // must leave out the other rows too: 2 + 2 + 5 = 9.
        QCOMPARE(lines(out.pages[0]), (QStringList{"Soave", "Prosecco", "Chianti", "3 9"}));
    }

    void currentRecordOnlyPrintsTheCardShownAndLeavesThePosition()
    {
        auto data = cards();
        // Rows count from 0, so row 3 is Barolo, the fourth card.
        data->setCurrentRow(3);
        PreparedReport out = run(
            QString(R"(<band type="masterData" y="0" height="6" dataSet="Schede" range="current"/>%1)")
                .arg(text(0, "[Descrizione]")),
            {data.get()});
        QCOMPARE(lines(out.pages[0]), QStringList{"Barolo"});
        QCOMPARE(data->currentRow(), 3);

        // A full run walks over all the rows, so here the position really has to be put back.
        run(QString(R"(<band type="masterData" y="0" height="6" dataSet="Schede"/>%1)").arg(text(0, "[Descrizione]")),
            {data.get()});
        QCOMPARE(data->currentRow(), 3);
        // One begin for each of the two runs, and an end for each begin.
        QCOMPARE(data->beginCalls, 2);
        QCOMPARE(data->endCalls, 2);
    }

    void longListsBreakIntoPagesWithHeadersFootersAndPageNumbers()
    {
        auto data = cards(100);
        // 297 - 20 margins = 277 mm: header 10, footer 10, rows 10 -> 25 rows a page.
        PreparedReport out = run(QString(R"(
            <band type="reportTitle" y="0" height="20"/>%1
            <band type="pageHeader" y="30" height="10"/>%2
            <band type="masterData" y="40" height="10" dataSet="Schede"/>%3
            <band type="pageFooter" y="60" height="10"/>%4
            <band type="reportSummary" y="80" height="10"/>%5
            %6)")
                                     .arg(text(0, "Big title"), text(30, "Heading"), text(40, "[Descrizione]"),
                                          text(60, "page [PAGE#] of [TOTALPAGES]: [SUM(Quantita)]"),
                                          text(80, "total [SUM(Quantita)]"),
                                          text(150, "outside every band: on every page")),
                                 {data.get()});
        // At most 25 rows fit on a page, so 100 would just fill four; the 20 mm title takes the
        // room of two rows on the first page and pushes the end of the list on to a fifth.
        QCOMPARE(out.pageCount(), 5);
        QStringList seen;
        double pageSums = 0;
        for (int p = 0; p < out.pageCount(); ++p) {
            QStringList page = lines(out.pages[size_t(p)]);
            // Text outside the bands comes first among a page's items, and on page one the title
            // precedes the page header.
            QCOMPARE(page.first(), QString("outside every band: on every page"));
            QCOMPARE(page.at(1), p == 0 ? QString("Big title") : QString("Heading"));
            const QString footer = page.last();
            QVERIFY2(footer.startsWith(QString("page %1 of 5: ").arg(p + 1)), qPrintable(footer));
            // SUM in a page footer covers the rows of that page alone. The sum is what follows the
            // colon, and adding up the pages must give the total of the list.
            pageSums += footer.section(": ", 1).toDouble();
            for (const QString& l : page)
                if (l.startsWith("Wine "))
                    seen << l;
        }
        QCOMPARE(seen.size(), 100);
        QCOMPARE(seen.first(), QString("Wine 1"));
        QCOMPARE(seen.last(), QString("Wine 100"));
        // 1 + 2 + ... + 100 = 5050: a row counted twice or lost at a page break would show here.
        QCOMPARE(pageSums, 5050.0);
        QVERIFY(out.pages.back().text().contains("total 5050"));
        // Every row lies inside the page, above the footer.
        for (const PreparedPage& page : out.pages)
            for (const Primitive& p : page.items)
                QVERIFY(p.rect.bottom() <= 287.001);
    }

    void groupHeaderCanStartANewPageAndKeepsWithItsFirstRow()
    {
        auto data = cards();
        PreparedReport out = run(QString(R"(
            <band type="groupHeader" y="0" height="10" condition="Gruppo" newPage="true"/>%1
            <band type="masterData" y="10" height="10" dataSet="Schede"/>%2)")
                                     .arg(text(0, "[Gruppo]"), text(10, "[Descrizione]")),
                                 {data.get()});
        // Two groups make two pages, so newPage must not leave an empty page in front of the first
        // group.
        QCOMPARE(out.pageCount(), 2);
        QCOMPARE(lines(out.pages[1]).first(), QString("Rossi"));

        // A header that would end a page alone moves to the next page with its row.
        auto rows = cards(27);
        // The condition gives 1 for cards 1 to 26 and 2 for card 27, so the second group is the
        // last card alone. The raw string needs its X delimiter because the condition contains a
        // closing parenthesis followed by a quote, which would end a plain one.
        PreparedReport split = run(QString(R"X(
            <band type="groupHeader" y="0" height="10" condition="IF(Quantita &lt; 27, 1, 2)"/>%1
            <band type="masterData" y="10" height="10" dataSet="Schede"/>%2)X")
                                       .arg(text(0, "head [Quantita]"), text(10, "[Descrizione]")),
                                   {rows.get()});
        // 27 rows of 10 mm fit on a page (277 mm); the second group's header would
        // be the 27th band and its row the 28th, so both go to page two.
        QCOMPARE(split.pageCount(), 2);
        QCOMPARE(lines(split.pages[1]), (QStringList{"head 27", "Wine 27"}));
    }

    void repeatedGroupHeaderOpensEveryPageItsGroupRunsOnTo()
    {
        auto data = cards(60);
        PreparedReport out = run(
            QString(R"X(
            <band type="groupHeader" y="0" height="10" condition="IF(Quantita &lt;= 40, 'A', 'B')" repeat="true"/>%1
            <band type="masterData" y="10" height="10" dataSet="Schede"/>%2)X")
                .arg(text(0, "group [IF(Quantita &lt;= 40, 'A', 'B')]"), text(10, "[Descrizione]")),
            {data.get()});
        // With 27 bands of 10 mm a page, page one holds the header and cards 1 to 26. Page two
        // repeats the header for 27 to 40, then opens group B, which runs on to page three.
        QCOMPARE(out.pageCount(), 3);
        QCOMPARE(lines(out.pages[0]).first(), QString("group A"));
        QCOMPARE(lines(out.pages[1]).first(), QString("group A"));
        QCOMPARE(lines(out.pages[1]).at(1), QString("Wine 27"));
        QVERIFY(lines(out.pages[1]).contains("group B"));
        QCOMPARE(lines(out.pages[2]).first(), QString("group B"));
        // One header per page of the group; a third would mean that it was also repeated in the
        // middle of a page.
        QCOMPARE(helpers::allText(out).count("group A"), 2);
    }

    // A band of several columns fills the places across, then down, then
    // the next page; a group header ends the line; places can be skipped.
    void rowsSideBySideFillASheetOfLabels()
    {
        auto data = cards(11);
        const QString page = "marginTop=\"10\" marginBottom=\"10\" height=\"60\"";
        // The text starts 2 mm below the top of its band. Under a 10 mm margin that puts the first
        // line at y 12 and the next, one band height down, at 32; the pitch of 60 puts the columns
        // at x 5, 65 and 125.
        const QString t = QString(
            "<band type=\"masterData\" y=\"10\" height=\"20\" dataSet=\"Schede\" "
            "columns=\"3\" columnPitch=\"60\"/>"
            "<text x=\"5\" y=\"12\" width=\"50\" height=\"5\" wrap=\"false\">[Descrizione]</text>");
        // Turns each item into "page:x,y text", with pages counted from 0, in the order of the
        // items, so one comparison covers both place and sequence.
        const auto places = [](const PreparedReport& out) {
            QStringList all;
            for (int p = 0; p < out.pageCount(); ++p)
                for (const Primitive& item : out.pages[size_t(p)].items)
                    all << QString("%1:%2,%3 %4").arg(p).arg(item.rect.x()).arg(item.rect.y()).arg(item.lines.join(""));
            return all;
        };
        // Two lines of three a page (40 mm of room): pages of six.
        const ReportTemplate sheet = helpers::page(t, page);
        Preparer first(sheet, {data.get()}, "labels.frf", moment);
        const PreparedReport out = first.prepare("t");
        QCOMPARE(out.pageCount(), 2);
        QCOMPARE(places(out).mid(0, 4),
                 (QStringList{"0:5,12 Wine 1", "0:65,12 Wine 2", "0:125,12 Wine 3", "0:5,32 Wine 4"}));
        QCOMPARE(places(out).at(6), QString("1:5,12 Wine 7"));
        // Card 11 is the fifth on the second sheet: second line, middle column.
        QCOMPARE(places(out).last(), QString("1:65,32 Wine 11"));
        QCOMPARE(labelPlaces(sheet), 6);

        Preparer begun(sheet, {data.get()}, "labels.frf", moment);
        // Has to be set before prepare(). Five used places leave just the sixth, in the last
        // column of the second line; the second card then opens a new sheet.
        begun.setSkippedPlaces(5);
        const QStringList skipped = places(begun.prepare("t"));
        QCOMPARE(skipped.first(), QString("0:125,32 Wine 1"));
        QCOMPARE(skipped.at(1), QString("1:5,12 Wine 2"));

        // A group starts on a line of its own, its header across the page.
        auto grouped = cards();
        const QString g = QString("<band type=\"groupHeader\" y=\"0\" height=\"5\" condition=\"Gruppo\"/>"
                                  "<text x=\"5\" y=\"0\" width=\"50\" height=\"5\">[Gruppo]</text>")
                          + t;
        // With no margins the header takes 0 to 5 mm, so the first cards print at 5 + 2 = 7. The
        // line of cards ends at 25, where Rossi starts, and its cards follow at 25 + 5 + 2 = 32.
        const QStringList byGroup = places(run(g, {grouped.get()}, "marginTop=\"0\" marginBottom=\"0\""));
        QCOMPARE(byGroup, (QStringList{"0:5,0 Bianchi", "0:5,7 Arneis", "0:65,7 Soave", "0:125,7 Prosecco",
                                       "0:5,25 Rossi", "0:5,32 Barolo", "0:65,32 Chianti"}));
    }

    void textThatGrowsPushesWhatFollows()
    {
        MemoryDataSet data("Schede", {"Note"});
        // Sixty words cannot fit on one line of a 40 mm box, so the stretching text must grow well
        // beyond its designed 6 mm.
        data.addRow({QString("word ").repeated(60).trimmed()});
        data.addRow({"short"});
        PreparedReport out = run(R"(
            <band type="masterData" y="0" height="12" dataSet="Schede"/>
            <text x="10" y="0" width="40" height="6" stretch="true">[Note]</text>
            <text x="10" y="7" width="40" height="5">after</text>)",
                                 {&data});
        const auto& items = out.pages[0].items;
        // Two rows of two texts each: items 0 and 1 belong to the long note, 2 and 3 to the short
        // one.
        QCOMPARE(items.size(), size_t(4));
        const Primitive& grown = items[0];
        QVERIFY(grown.lines.size() > 5);
        QVERIFY(grown.rect.height() > 6 * 3);
        const Primitive& after = items[1];
        QVERIFY2(after.rect.top() >= grown.rect.bottom() - 0.01, "the text below moved down");
        // The band has to grow with its text as well, or the second row would print over the
        // first.
        QVERIFY(items[2].rect.top() >= after.rect.bottom() - 0.01);
        QCOMPARE(items[2].lines, QStringList{"short"});
    }

    void emptyDatasetStillPrintsTitleAndZeroTotals()
    {
        MemoryDataSet empty("Schede", {"Quantita"});
        PreparedReport out = run(
            QString(R"(<band type="reportTitle" y="0" height="6"/>%1
            <band type="masterData" y="10" height="6" dataSet="Schede"/>%2
            <band type="reportSummary" y="20" height="6"/>%3)")
                .arg(text(0, "Title"), text(10, "[Quantita]"), text(20, "[SUM(Quantita)] [COUNT()] [MAX(Quantita)]|")),
            {&empty});
        // Without rows the sum and the count print as 0 and the maximum as nothing. The bar closes
        // the line, so that the empty value can be seen between the blank and the bar.
        QCOMPARE(lines(out.pages[0]), (QStringList{"Title", "0 0 |"}));
    }

    void templatesThatCannotRunAreReported_data()
    {
        // The expected column holds a part of the message, not all of it; the test also checks the
        // prefix with the file name.
        QTest::addColumn<QString>("objects");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing dataset")
            << R"(<band name="Data1" type="masterData" height="5" dataSet="MainForm.Cantina"/>)"
            << "band \"Data1\": there is no table \"MainForm.Cantina\"";
        QTest::newRow("group without condition")
            << R"(<band name="G" type="groupHeader" height="5"/><band type="masterData" y="5" height="5"/>)"
            << "band \"G\": a group header needs a condition";
        QTest::newRow("footer without header")
            << R"(<band name="F" type="groupFooter" height="5"/><band type="masterData" y="5" height="5"/>)"
            << "group footer needs a group header";
        QTest::newRow("bad condition")
            << R"(<band name="G" type="groupHeader" height="5" condition="[Gruppo +]"/><band type="masterData" y="5" height="5" dataSet="Schede"/>)"
            << "is not a valid expression";
        QTest::newRow("two masters")
            << R"(<band type="masterData" height="5"/><band name="M2" type="masterData" y="5" height="5"/>)"
            << "only one band of the kind Master data";
        QTest::newRow("total of unknown band")
            << R"(<band type="reportSummary" height="5"/><text width="50" height="5">[SUM(Quantita, Dati)]</text>)"
            << "no master data band \"Dati\"";
        // This error arises while the filter is being worked out, so it tests a failure in the
        // middle of a run.
        QTest::newRow("division by zero in filter")
            << R"(<band name="M" type="masterData" height="5" dataSet="Schede" filter="Quantita / 0 &gt; 1"/>)"
            << "division by zero";
    }
    void templatesThatCannotRunAreReported()
    {
        QFETCH(QString, objects);
        QFETCH(QString, expected);
        auto data = cards();
        try {
            run(objects, {data.get()});
            // Reached only when run() returned without throwing.
            QFAIL("no error");
        } catch (const AppError& e) {
            QVERIFY2(e.message().startsWith("Report \"prep.frf\": "), qPrintable(e.message()));
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
        // Whatever was begun must also be ended when the run fails, or the caller's data set would
        // be left in the state of a printout.
        QCOMPARE(data->beginCalls, data->endCalls);
    }

    // The page count is known after a first pass; the second pass must lay
    // the pages out as a single pass with that count written in would.
    void pageCountPrintsAsIfWrittenIn_data()
    {
        QTest::addColumn<QString>("objects");
        QTest::addColumn<int>("rows");
        // %COUNT% is filled in later by the test; arg() leaves it alone because no digit follows
        // the percent sign. The description printed three times in a narrow stretching box makes
        // the rows higher than designed, so the page breaks depend on measured text.
        const QString list = QString(R"X(
            <band type="reportTitle" y="0" height="20"/>%1
            <band type="pageHeader" y="30" height="10"/>%2
            <band type="groupHeader" y="40" height="8" condition="IF(Quantita &lt; 40, 'A', 'B')" repeat="true"/>%3
            <band type="masterData" y="50" height="10" dataSet="Schede"/>
            <text x="10" y="50" width="30" height="5" stretch="true">[Descrizione] [Descrizione] [Descrizione]</text>
            <text x="60" y="50" width="30" height="5">[Quantita] [PAGE#]</text>
            <band type="groupFooter" y="70" height="8"/>%4
            <band type="pageFooter" y="80" height="10"/>%5
            <band type="reportSummary" y="100" height="10"/>%6
            %7)X")
                                 .arg(text(0, "Title"), text(30, "Heading"), text(40, "group %COUNT%"),
                                      text(70, "[SUM(Quantita)]"), text(80, "page [PAGE#] of %COUNT%"),
                                      text(100, "total [SUM(Quantita)] on %COUNT% pages"),
                                      text(150, "on every page: %COUNT%"));
        QTest::newRow("in the title, headers and footers") << list << 100;
        // A title that shows the count in a box one digit wide grows a line
        // when the count has two, so every row after it moves on.
        QTest::newRow("in a title that grows with it") << QString(R"X(
            <band type="reportTitle" y="0" height="5"/>
            <text x="170" y="0" width="2.6" height="5" stretch="true" padding="0">%COUNT%</text>
            <band type="masterData" y="20" height="5" dataSet="Schede"/>%1)X")
                                                              .arg(text(20, "[Descrizione]"))
                                                       << 600;
    }
    void pageCountPrintsAsIfWrittenIn()
    {
        QFETCH(QString, objects);
        QFETCH(int, rows);
        auto data = cards(rows);
        // Replaces in a copy, because the same objects are needed three times with different
        // counts.
        auto with = [&](const QString& count) { return run(QString(objects).replace("%COUNT%", count), {data.get()}); };
        const PreparedReport counted = with("[TOTALPAGES]");
        // Lays the report out with a one-digit number written in. In the case of 600 cards of 5
        // mm, 55 bands fit on a page: the title and 54 cards fill the first and the other 546
        // cards need ten more, so the count is 11 and has two digits.
        const int firstPass = with("0").pageCount();
        QVERIFY(firstPass >= 4);
        const PreparedReport written = with(QString::number(firstPass));
        QCOMPARE(counted.fonts, written.fonts);
        QCOMPARE(counted.pageCount(), written.pageCount());
        for (int p = 0; p < counted.pageCount(); ++p) {
            const auto& a = counted.pages[size_t(p)].items;
            const auto& b = written.pages[size_t(p)].items;
            // Must come before the loop, which reads both lists by the same index; a failed
            // comparison leaves the test here.
            QCOMPARE(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i) {
                QCOMPARE(a[i].lines, b[i].lines);
                QCOMPARE(a[i].rect, b[i].rect);
                QCOMPARE(a[i].font, b[i].font);
            }
        }
    }

    void hostileLayoutsEndWithoutLooping()
    {
        auto data = cards(3);
        // A band taller than the page prints once a page, cut at the bottom.
        PreparedReport tall = run(
            QString(R"(<band type="masterData" y="0" height="900" dataSet="Schede"/>%1)").arg(text(0, "[Descrizione]")),
            {data.get()});
        // A row of 900 mm must still use up its page, or the run would go on trying to place it.
        QCOMPARE(tall.pageCount(), 3);
        // Bands of no height take no room.
        PreparedReport flat = run(
            QString(R"(<band type="masterData" y="0" height="0" dataSet="Schede"/><line x="0" y="0" width="10"/>)"),
            {data.get()});
        QCOMPARE(flat.pageCount(), 1);
        // A report that would run past the page limit stops with a message.
        auto huge = cards(Preparer::maxPages + 1);
        // Each row of 280 mm is higher than the 277 mm available and takes a page of its own, so
        // one row more than the limit is enough to pass it.
        try {
            run(R"(<band type="masterData" y="0" height="280" dataSet="Schede"/>)", {huge.get()});
            QFAIL("no error");
        } catch (const AppError& e) {
            // The limit is spelled out in this text, so it has to be changed along with
            // Preparer::maxPages.
            QVERIFY(e.message().contains("more than 20000 pages"));
        }
    }
};

ENOCELL_TEST(TestPreparation)
#include "TestPreparation.moc"
