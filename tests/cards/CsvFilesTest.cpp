#include "CardWindow.h"
#include "StatementTrace.h"
#include "TestMain.h"

#include "cards/CsvImportForm.h"
#include "data/SheetReader.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>

// The card window's CSV export of the list as shown, and its import window
// driven as a person does.
class CsvFilesTest : public QObject {
    Q_OBJECT

    static void seed(TempDataDir& dir)
    {
        addCard(dir, {{"Codice", "B1"}, {"Descrizione", "Barolo"}, {"Quantita", 6.0}, {"Prezzo_Acq", 38.5}});
        addCard(dir, {{"Codice", "B2"}, {"Descrizione", "Barbaresco, Rabajà"}, {"Quantita", 2.0}});
        addCard(dir, {{"Codice", "S1"}, {"Descrizione", "Soave"}, {"Note", "=cmd|' /C calc'!A0"}});
    }

    // A file of these lines, which the file dialog offers when asked.
    static void offerCsv(CardWindow& cards, const QByteArray& lines)
    {
        const QString file = cards.run.dir.file("in.csv");
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        QCOMPARE(csv.write(lines), lines.size());
        cards.files.answers << file;
    }

private slots:
    void exportsTheListAsShown()
    {
        CardWindow cards(seed);
        const QString file = cards.run.dir.file("list.csv");
        cards.files.answers << cards.run.dir.file("list"); // the extension is added
        cards.open([&](TfrmEnocell& w) {
            cards.type("ricerca", "Bar");
            cards.click("SpeedButton2");
            w.findChild<QAction*>("actCsvSemplice")->trigger();
        });
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3); // the header and the two cards the search shows, by name
        QVERIFY2(lines.at(0).startsWith("Code,Wine name,"), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).startsWith("B2,\"Barbaresco, Rabajà\","), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).startsWith("B1,Barolo,"), qPrintable(lines.at(2)));
        QVERIFY(cards.errors().isEmpty());
    }

    // The same list as a workbook, from the same menu: typed cells, the
    // titles the list shows.
    void exportsTheListAsAWorkbook()
    {
        CardWindow cards(seed);
        cards.files.answers << cards.run.dir.file("list"); // the extension is added
        cards.open([&](TfrmEnocell& w) {
            cards.type("ricerca", "Bar");
            cards.click("SpeedButton2");
            w.findChild<QAction*>("actFoglioOds")->trigger();
        });
        QVERIFY(cards.errors().isEmpty());
        data::SheetSource sheet(cards.run.dir.file("list.ods"));
        QCOMPARE(sheet.header().mid(0, 2), QStringList({"Code", "Wine name"}));
        data::SourceRow row;
        QStringList rows;
        while (sheet.next(row))
            rows << row.cells.value(0).toString() + ' ' + row.cells.value(1).toString();
        QCOMPARE(rows, QStringList({"B2 Barbaresco, Rabajà", "B1 Barolo"}));
    }

    void importWindowCountsThenStores()
    {
        CardWindow cards(seed);
        offerCsv(cards,
                 "Code;Wine;Bottles;Shelf;Vintage\nB1;Barolo;8;A1;2016\nN1;Nebbiolo;3;B2;2020\nX1;Bad;1;C3;abcd\n");
        cards.run.box.answers << true; // the confirmation
        cards.open([&](TfrmEnocell& w) {
            cards.run.modal.scripts << [&](QDialog& shown) {
                auto& form = static_cast<TfrmImportCsv&>(shown);
                QCOMPARE(form.cmbSeparatore->currentIndex(), 1);
                QCOMPARE(form.grdAnteprima->rowCount(), 4); // the field choices and three rows
                QVERIFY2(form.lblRiepilogo->text().startsWith("New cards: 1, updated: 1, skipped: 0, rows refused: 1"),
                         qPrintable(form.lblRiepilogo->text()));
                QCOMPARE(form.lstRifiutate->item(0)->text(),
                         QString("line 4: Vintage 'abcd' is not a year from 1800 to 2027"));
                // "Shelf" is not a header the import knows: the person picks the position for it.
                auto* shelf = form.findChild<QComboBox*>("cmbCampo3");
                QCOMPARE(shelf->currentData().toString(), QString());
                shelf->setFocus();
                while (shelf->currentData().toString() != "Collocazione") {
                    const int before = shelf->currentIndex();
                    QTest::keyClick(shelf, Qt::Key_Down);
                    QVERIFY(shelf->currentIndex() != before);
                }
                QTest::mouseClick(form.rbTralascia, Qt::LeftButton);
                QVERIFY2(form.lblRiepilogo->text().startsWith("New cards: 1, updated: 0, skipped: 1"),
                         qPrintable(form.lblRiepilogo->text()));
                QTest::mouseClick(form.btnImporta, Qt::LeftButton);
            };
            cards.click("btnImportaCsv");
            QCOMPARE(w.isVisible(), true);
        });
        QVERIFY(cards.errors().isEmpty());
        QCOMPARE(cards.cardCount(), 4);
        QCOMPARE(cards.stored("SELECT Quantita || ' ' || Collocazione || ' ' || Anno FROM Schede WHERE Codice = 'N1'")
                     .toString(),
                 QString("3.0 B2 2020"));
        QCOMPARE(cards.stored("SELECT Quantita FROM Schede WHERE Codice = 'B1'").toDouble(), 6.0); // skipped
        QCOMPARE(cards.stored("SELECT Causale || Quantita FROM Giornale WHERE Codice = 'N1'").toString(),
                 QString("C3.0"));
        QVERIFY(cards.run.box.texts().first().contains("Import the cards now?"));
        // The closing message says how the file was read.
        QVERIFY2(cards.run.box.texts().last().contains("decimal separator: comma (as the field separator suggests)"),
                 qPrintable(cards.run.box.texts().last()));
    }

    // A cellar program's country goes into the group of the cards the file
    // adds, as the field choice says; a card the cellar has keeps its group.
    void countryGroupsOnlyTheNewCards()
    {
        CardWindow cards([](TempDataDir& d) {
            seed(d);
            d.exec("UPDATE Schede SET Gruppo = 'Rossi' WHERE Codice = 'B1'");
        });
        offerCsv(cards, "Code,Wine,Country\nB1,Barolo,Italia\nN1,Nebbiolo,Italia\n");
        cards.run.box.answers << true; // the confirmation
        cards.open([&](TfrmEnocell&) {
            cards.run.modal.scripts << [&](QDialog& shown) {
                auto& form = static_cast<TfrmImportCsv&>(shown);
                QCOMPARE(form.findChild<QComboBox*>("cmbCampo2")->currentText(), QString("Group, new cards only"));
                // Tab goes from the separator and the dates through the field
                // choices, then across the preview to what becomes of known codes.
                form.cmbSeparatore->setFocus();
                for (const char* next :
                     {"cmbOrdineDate", "cmbCampo0", "cmbCampo1", "cmbCampo2", "grdAnteprima", "rbAggiorna"}) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    QCOMPARE(QApplication::focusWidget()->objectName(), QString(next));
                }
                QTest::mouseClick(form.btnImporta, Qt::LeftButton);
            };
            cards.click("btnImportaCsv");
        });
        QVERIFY(cards.errors().isEmpty());
        QCOMPARE(cards.stored("SELECT group_concat(Codice || ' ' || Gruppo, ', ') FROM Schede WHERE Gruppo <> ''")
                     .toString(),
                 QString("B1 Rossi, N1 Italia"));
    }

    // The preview shows the dates as they will be read, and the person can
    // change their order with the keyboard; the count says which order it is.
    // A cellar changed between the count and the import is counted again and
    // asked about again.
    void datesAsReadAndACellarChangedMeanwhile()
    {
        CardWindow cards(seed);
        offerCsv(cards, "Code;Wine;Due date\nD1;Dolcetto;03/04/2030\nD2;Dogliani;05/06/2031\n");
        cards.run.box.answers << true << true; // the confirmation, and again after the new count
        cards.open([&](TfrmEnocell&) {
            cards.run.modal.scripts << [&](QDialog& shown) {
                auto& form = static_cast<TfrmImportCsv&>(shown);
                QCOMPARE(form.grdAnteprima->item(1, 2)->text(), QString("03/04/2030 → 2030-04-03"));
                QVERIFY2(form.lblRiepilogo->text().contains(
                             "Dates read as day/month/year (the locale's: nothing in the file decides)"),
                         qPrintable(form.lblRiepilogo->text()));
                form.cmbOrdineDate->setFocus();
                QTest::keyClick(form.cmbOrdineDate, Qt::Key_Down);
                QTest::keyClick(form.cmbOrdineDate, Qt::Key_Down);
                QCOMPARE(form.grdAnteprima->item(1, 2)->text(), QString("03/04/2030 → 2030-03-04"));
                QVERIFY2(form.lblRiepilogo->text().contains("Dates read as month/day/year (as chosen)"),
                         qPrintable(form.lblRiepilogo->text()));
                QVERIFY2(form.lblRiepilogo->text().startsWith("New cards: 2, updated: 0"),
                         qPrintable(form.lblRiepilogo->text()));
                // Another terminal stores a card of the file meanwhile.
                addCard(cards.run.dir, {{"Codice", "D1"}, {"Descrizione", "Dolcetto"}});
                QTest::mouseClick(form.btnImporta, Qt::LeftButton);
            };
            cards.click("btnImportaCsv");
        });
        QVERIFY(cards.errors().isEmpty());
        const QStringList shown = cards.run.box.texts();
        QCOMPARE(shown.size(), 3); // asked, asked again, the closing message
        QVERIFY2(shown.at(1).startsWith("The cellar changed since the count")
                     && shown.at(1).contains("New cards: 1, updated: 1"),
                 qPrintable(shown.at(1)));
        QVERIFY2(shown.at(2).contains("Dates read as month/day/year (as chosen)"), qPrintable(shown.at(2)));
        QCOMPARE(cards
                     .stored("SELECT group_concat(Codice || ' ' || substr(Scadenza, 1, 10), ', ') FROM Schede "
                             "WHERE Codice LIKE 'D%'")
                     .toString(),
                 QString("D1 2030-03-04, D2 2031-05-06"));
    }

    // The import writes inside its one transaction and nothing after it;
    // the card and journal tables are told then and show what it stored.
    void anImportWritesInOneTransactionThenTheTablesReadAgain()
    {
        CardWindow cards(seed);
        offerCsv(cards, "Code;Wine;Bottles\nB1;Barolo;8\nN1;Nebbiolo;3\nN2;Nascetta;\n");
        cards.run.box.answers << true; // the confirmation
        QStringList statements;
        cards.open([&](TfrmEnocell&) {
            cards.run.modal.scripts << [&](QDialog& shown) {
                StatementTrace trace(cards.run.main().context().database());
                QTest::mouseClick(static_cast<TfrmImportCsv&>(shown).btnImporta, Qt::LeftButton);
                statements = trace.readsAndWrites();
            };
            cards.click("btnImportaCsv");
            QCOMPARE(cards.cards().recordCount(), 5);
            QCOMPARE(cards.run.main().context().journal().recordCount(), 2); // N1's stock and B1's change
        });
        QVERIFY(cards.errors().isEmpty());
        const QString all = statements.join('\n');
        const qsizetype begin = statements.indexOf(QRegularExpression("BEGIN.*"));
        const qsizetype commit = statements.indexOf("COMMIT");
        QVERIFY2(begin >= 0 && commit > begin, qPrintable(all));
        const QRegularExpression write("^(INSERT|UPDATE|DELETE)");
        QCOMPARE(statements.mid(begin, commit - begin).filter(write).size(), 5); // two cards, one update, two rows
        QVERIFY2(statements.mid(commit).filter(write).isEmpty(), qPrintable(all));
        QVERIFY2(statements.mid(0, begin).filter(write).isEmpty(), qPrintable(all));
    }
};

ENOCELL_TEST(CsvFilesTest)
#include "CsvFilesTest.moc"
