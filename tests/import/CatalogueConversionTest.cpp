#include "../printing/PrintTesting.h"
#include "EngineCellar.h"
#include "ImportFiles.h"
#include "TestMain.h"

#include "core/WindowsTemplate.h"
#include "data/AccessImport.h"
#include "data/CatalogueConversion.h"
#include "db/Database.h"

using namespace printing_test;

namespace {

// Template files of the Windows program: not ours, each with bytes of its own.
const QMap<QString, QByteArray> kWindowsTemplates{
    {"carta.frf", QByteArray("FRF\x02\x00 wine list of the Windows program", 38)},
    {"giornale.FRF", QByteArray("FRF\x02\x00 journal of the Windows program", 36)},
    {"scheda.frf", QByteArray("\x1b\x00 tasting card of the Windows program", 38)},
};

// A data directory as the person moving in has it: the old cellar, the
// language file and the old templates. "copied over" converts at the start,
// "imported" is made by enocell-setup --import in a folder holding the old
// templates, the Access file elsewhere.
void seedOldDirectory(TempDataDir& dir, bool imported)
{
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        if (name != QLatin1String("language.ini"))
            QFile::remove(dir.file(name));
    for (auto t = kWindowsTemplates.begin(); t != kWindowsTemplates.end(); ++t)
        writeBytes(dir.file(t.key()), t.value());
    if (!imported) {
        // Named in capitals, as Windows may name them.
        QVERIFY(QFile::copy(accessFixture(), dir.file("ENOCELL.MDB")));
        QVERIFY(QFile::rename(dir.file("language.ini"), dir.file("LANGUAGE.INI")));
        return;
    }
    AccessImport import;
    CatalogueConversion catalogue;
    import.setCatalogueStep(&catalogue);
    import.makeDataDirectory(accessFixture(), dir.path());
}

QStringList catalogueRows(const TempDataDir& dir)
{
    QStringList rows;
    for (int id = 1; id <= 10; ++id)
        rows << dir.scalar("SELECT ID || ' ' || Stampa || ' ' || Ordine || ' ' || Tracciato || ' ' || Ordinamento "
                           "|| ' ' || Selezione FROM Stampe WHERE ID = ?",
                           {id})
                    .toString();
    return rows;
}

// A converted cellar's catalogue, without the conversion of the rows: the
// schema, the rows a test gives, the template files it writes.
struct ConvertedCatalogue {
    ConvertedCatalogue()
    {
        QFile::remove(dir.databasePath());
        DataDirectorySetup().createEmptyDatabase(dir.databasePath());
    }
    // Converts as the conversion does: the rows in one transaction, then the files.
    void convert()
    {
        db::Database database;
        database.setFileName(dir.databasePath());
        database.open();
        db::Transaction transaction(database);
        catalogue.convertRows(database, dir.path());
        transaction.commit();
        database.close();
        catalogue.convertFiles(dir.path());
    }
    TempDataDir dir;
    CatalogueConversion catalogue;
};

}

// After the conversion the person moving in finds every printout working:
// the old rows on the shipped templates, the printouts added since offered,
// the Windows program's templates kept under new names, byte for byte.
class CatalogueConversionTest : public QObject {
    Q_OBJECT
private slots:
    void everyPrintoutWorksAfterTheConversion_data()
    {
        QTest::addColumn<bool>("imported");
        QTest::newRow("copied over") << false;
        QTest::newRow("imported") << true;
    }
    void everyPrintoutWorksAfterTheConversion()
    {
        REQUIRE_FIXTURE(accessFixture());
        QFETCH(bool, imported);
        RunningProgram running([imported](TempDataDir& dir) { seedOldDirectory(dir, imported); });
        TempDataDir& dir = running.dir;

        QCOMPARE(catalogueRows(dir), QStringList({
                                         "1 [STAMPA_INVENTARIO] 2 inventario.frf * C",
                                         "2 [STAMPA_CARTA_VINI] 1 cartavini.frf 2 C",
                                         "3 Giornale movimenti 3 giornale.frf G G",
                                         "4 [STAMPA_SOTTOSCORTA] 4 sottoscorta.frf * C",
                                         "5 [STAMPA_SCADENZE] 5 scadenze.frf 5 C",
                                         "6 [STAMPA_VALORE] 6 valorizzazione.frf 6 C",
                                         "7 [STAMPA_ETICHETTE] 7 bottiglie.frf 4 C",
                                         "8 [STAMPA_CARTELLINI] 8 cartellini.frf 4 C",
                                         "9 [STAMPA_CARTA_QR] 9 cartaqr.frf * C",
                                         "",
                                     }));
        // The sort orders the added printouts need, after the old ones.
        QCOMPARE(dir.scalar("SELECT group_concat(ID || '=' || Ordine, ' ') FROM Indici").toString(),
                 QStringLiteral("1=Descrizione 2=Tipologia,Descrizione 3=Regione,Zona,Descrizione "
                                "4=\"Collocazione\",Descrizione 5=Scadenza,Descrizione 6=Gruppo,Descrizione"));

        for (auto t = kWindowsTemplates.begin(); t != kWindowsTemplates.end(); ++t)
            QCOMPARE(fileBytes(dir.file(QString(t.key()).replace(".", ".old."))), t.value());
        QVERIFY(!QFile::exists(dir.file("carta.frf")));
        QVERIFY(!QFile::exists(dir.file("giornale.FRF")));
        for (const char* shipped : {"cartavini.frf", "giornale.frf", "scheda.frf"})
            QCOMPARE(fileBytes(dir.file(shipped)),
                     fileBytes(DataDirectorySetup::shippedDataDirectory() + "/templates/" + shipped));

        if (!imported) {
            QCOMPARE(fileBytes(dir.file("enocell_access.mdb")), fileBytes(accessFixture()));
            QCOMPARE(QDir(dir.path()).entryList({"*.mdb", "language.ini"}).join(" "),
                     QString("enocell.mdb enocell_access.mdb enocell_backup.mdb LANGUAGE.INI"));
            QCOMPARE(running.startMessages.size(), 1);
            const QString notice = running.startMessages.first();
            for (const char* told : {"Printouts that now use the templates that come with this program:\n"
                                     "  Wine list: carta \u2192 cartavini.frf\n"
                                     "  Giornale movimenti: giornale.FRF \u2192 giornale.frf\n\n"
                                     "Printouts added to the Print menu:\n"
                                     "  Under-stock list\n  Due-date list\n  Stock valuation\n  Bottle labels\n"
                                     "  Shelf labels\n  Wine list code for the tables\n\n"
                                     "Sort orders added for them:\n  By due date\n  By group\n\n",
                                     "kept under a new name:\n"
                                     "  carta.frf \u2192 carta.old.frf\n"
                                     "  giornale.FRF \u2192 giornale.old.FRF\n"
                                     "  scheda.frf \u2192 scheda.old.frf"})
                QVERIFY2(notice.contains(QString::fromUtf8(told)), qPrintable(notice));
        } else {
            QVERIFY2(running.startMessages.isEmpty(), qPrintable(running.startMessages.join('\n')));
        }

        // Every entry of the print menu, in its order, prepares its report.
        QStringList captions;
        for (QAction* entry : running.main().findChild<QMenu*>("Stampe1")->actions()) {
            if (!entry->data().isValid())
                continue; // the wine list's settings and the separator before them
            captions << entry->text();
            Preview preview;
            running.modal.scripts = {confirm(), capture(preview, running.main())};
            entry->trigger();
            QVERIFY2(preview.shown, qPrintable(entry->text() + ": " + running.box.texts().join('\n')));
        }
        QCOMPARE(captions,
                 QStringList({"Wine list", "Inventory list", "Giornale movimenti", "Under-stock list", "Due-date list",
                              "Stock valuation", "Bottle labels", "Shelf labels", "Wine list code for the tables"}));
        QVERIFY2(running.box.shown.isEmpty(), qPrintable(running.box.texts().join('\n')));
    }

    // Which old rows take a shipped template, and which keep their own.
    void aRowTakesTheShippedTemplateItMatches_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("onDisk"); // the template's file name as the folder holds it; empty: none
        QTest::addColumn<bool>("windows");   // that file is the Windows program's
        QTest::addColumn<QString>("result"); // Stampa and Tracciato afterwards
        QTest::addColumn<QString>("told");   // "pointed", "redraw" or nothing
        QTest::newRow("file in another case, no extension") << "[STAMPA_MAGAZZINO]"
                                                            << "INVENTARIO"
                                                            << "" << false << "[STAMPA_INVENTARIO] inventario.frf"
                                                            << "pointed";
        QTest::newRow("by its token") << "[STAMPA_GIORNALE]"
                                      << "movimenti.frf"
                                      << "movimenti.frf" << true << "[STAMPA_GIORNALE] giornale.frf"
                                      << "pointed";
        QTest::newRow("Windows path, the user's caption") << "Carta dei vini"
                                                          << "C:\\ENOCELL\\CARTA.FRF"
                                                          << "" << false << "Carta dei vini cartavini.frf"
                                                          << "pointed";
        QTest::newRow("our template") << "[STAMPA_INVENTARIO]"
                                      << "inventario.frf"
                                      << "inventario.frf" << false << "[STAMPA_INVENTARIO] inventario.frf"
                                      << "";
        QTest::newRow("our template in another case") << "Giornale"
                                                      << "giornale.frf"
                                                      << "Giornale.FRF" << false << "Giornale giornale.frf"
                                                      << "";
        QTest::newRow("unknown, on a Windows template") << "Etichette"
                                                        << "etichette.frf"
                                                        << "ETICHETTE.frf" << true << "Etichette etichette.frf"
                                                        << "redraw";
        QTest::newRow("unknown, no template") << "Etichette"
                                              << "etichette"
                                              << "" << false << "Etichette etichette"
                                              << "";
    }
    void aRowTakesTheShippedTemplateItMatches()
    {
        QFETCH(QString, caption);
        QFETCH(QString, file);
        QFETCH(QString, onDisk);
        QFETCH(bool, windows);
        QFETCH(QString, result);
        QFETCH(QString, told);
        ConvertedCatalogue c;
        for (const QString& shipped : QDir(c.dir.path()).entryList({"*.frf"}, QDir::Files))
            QFile::remove(c.dir.file(shipped));
        const QByteArray content = windows ? QByteArray("FRF\x02 old")
                                           : fileBytes(DataDirectorySetup::shippedDataDirectory()
                                                       + "/templates/inventario.frf");
        if (!onDisk.isEmpty())
            writeBytes(c.dir.file(onDisk), content);
        c.dir.exec(
            "INSERT INTO Stampe (ID, Stampa, Ordine, Tracciato, Ordinamento, Selezione) VALUES (1, ?, 1, ?, '*', 'C')",
            {caption, file});
        c.convert();

        QCOMPARE(c.dir.scalar("SELECT Stampa || ' ' || Tracciato FROM Stampe WHERE ID = 1").toString(), result);
        const CatalogueConversion::Result& r = c.catalogue.result();
        QCOMPARE(r.pointed.size(), told == "pointed" ? 1 : 0);
        QCOMPARE(r.toRedraw.size(), told == "redraw" ? 1 : 0);
        if (windows) {
            const QString kept = WindowsTemplate::keptName(onDisk);
            QCOMPARE(fileBytes(c.dir.file(kept)), content);
            QCOMPARE(r.keptFiles.size(), 1);
            QCOMPARE(r.keptFiles.first().to, kept);
        } else if (!onDisk.isEmpty()) {
            QCOMPARE(fileBytes(c.dir.file(onDisk)), content);
        }
    }

    // An added printout sorts by the old sort order with its keys, or by a
    // sort order added for it; one whose number cannot be written in the
    // catalogue's one character lets the user pick.
    void addedPrintoutsGetTheSortOrdersTheyNeed()
    {
        ConvertedCatalogue c;
        c.dir.exec("INSERT INTO Indici (ID, Indice, Ordine) VALUES (1, 'Per tipo', 'TIPOLOGIA, descrizione')");
        for (int id = 2; id <= 8; ++id)
            c.dir.exec("INSERT INTO Indici (ID, Indice, Ordine) VALUES (?, 'Altro', 'Codice')", {id});
        c.convert(); // empty catalogue: every shipped printout is added

        QCOMPARE(c.dir
                     .scalar("SELECT group_concat(Tracciato || ' ' || Ordinamento, ', ') FROM "
                             "(SELECT * FROM Stampe ORDER BY Ordine)")
                     .toString(),
                 QStringLiteral("inventario.frf *, cartavini.frf 1, sottoscorta.frf *, scadenze.frf 9, "
                                "valorizzazione.frf *, giornale.frf G, bottiglie.frf *, cartellini.frf *, "
                                "cartaqr.frf *"));
        QCOMPARE(c.dir.scalar("SELECT Ordine FROM Indici WHERE ID = 9").toString(),
                 QStringLiteral("Scadenza,Descrizione"));
        QCOMPARE(c.dir.scalar("SELECT COUNT(*) FROM Indici").toInt(), 9);
        QCOMPARE(c.catalogue.result().addedSortOrders, QStringList{"[ORD_SCADENZA]"});
    }

    // The sort orders added keep the IDs the catalogue names them by, and
    // a sort order added afterwards takes the next free ID, on both engines.
    void addedSortOrdersLeaveTheCounterPastThem_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("embedded") << false;
        QTest::newRow("server") << true;
    }
    void addedSortOrdersLeaveTheCounterPastThem()
    {
        QFETCH(bool, onServer);
        ConvertedCatalogue c;
        for (int id = 1; id <= 3; ++id)
            c.dir.exec(R"(INSERT INTO "Indici" ("ID", "Indice", "Ordine") VALUES (?, 'Altro', 'Codice'))", {id});
        if (onServer)
            moveToServer(c.dir);
        c.convert();
        QCOMPARE(c.catalogue.result().addedSortOrders.size(), 4);
        QCOMPARE(c.dir.scalar(R"(SELECT max("ID") FROM "Indici")").toLongLong(), 7);
        c.dir.exec(R"(INSERT INTO "Indici" ("Indice", "Ordine") VALUES ('Mine', 'Zona'))");
        QCOMPARE(c.dir.scalar(R"(SELECT "ID" FROM "Indici" WHERE "Indice" = 'Mine')").toLongLong(), 8);
    }
};

ENOCELL_TEST(CatalogueConversionTest)
#include "CatalogueConversionTest.moc"
