#include "TempDataDir.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "data/DataDirectorySetup.h"
#include "data/ServerCellar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The schema of a data directory made by the setup program, column by column.
class SchemaTest : public QObject {
    Q_OBJECT
private slots:
    void everyTableColumnTypeAndWidth()
    {
        TempDataDir dir;
        const QStringList expected = {
            "Configurazione: Utente TEXT(50), Ricarico DOUBLE",
            "Giornale: ID INTEGER, Causale TEXT(1), Data DATETIME, Codice TEXT(13), Descrizione TEXT(50), Anno "
            "TEXT(4), "
            "Quantita DOUBLE, Prezzo_acq DOUBLE, Prezzo_ven DOUBLE, Storno INTEGER, Stornato INTEGER, Rettifica "
            "INTEGER",
            "Indici: ID INTEGER, Indice TEXT(30), Ordine TEXT(60)",
            "Schede: ID INTEGER, Codice TEXT(13), Descrizione TEXT(50), Composizione TEXT(50), Anno TEXT(4), Gradi "
            "TEXT(5), "
            "Produttore TEXT(50), Fornitore TEXT(50), Zona TEXT(50), Regione TEXT(50), Gruppo TEXT(50), Tipologia "
            "TEXT(50), "
            "Capacita TEXT(50), Collocazione TEXT(10), Quantita DOUBLE, Prezzo_Acq DOUBLE, Ricarico DOUBLE, Prezzo_Ven "
            "DOUBLE, "
            "Prezzo_Bic DOUBLE, Incarta BOOLEAN, Ultimo_carico DATETIME, Scadenza DATETIME, Scorta DOUBLE, "
            "Degustazione TEXT(100), "
            "Punti1 DOUBLE, Punti2 DOUBLE, Punti3 DOUBLE, Note TEXT(100)",
            "Stampe: ID INTEGER, Stampa TEXT(30), Ordine SMALLINT, Tracciato TEXT(30), Ordinamento TEXT(1), Selezione "
            "TEXT(1)",
        };
        QStringList actual;
        for (const QString& table : {"Configurazione", "Giornale", "Indici", "Schede", "Stampe"}) {
            QStringList columns;
            const int count =
                dir.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('%1')").arg(table)).toInt();
            for (int i = 0; i < count; ++i) {
                const QString name =
                    dir.scalar(
                           QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE cid = %2").arg(table).arg(i))
                        .toString();
                const QString type =
                    dir.scalar(
                           QStringLiteral("SELECT type FROM pragma_table_info('%1') WHERE cid = %2").arg(table).arg(i))
                        .toString();
                columns << name + ' ' + type;
            }
            actual << table + ": " + columns.join(", ");
        }
        QCOMPARE(actual, expected);
        QCOMPARE(dir.scalar("SELECT count(*) FROM Configurazione").toInt(), 1);
        // Counters are AUTOINCREMENT, so a number is never given twice.
        QVERIFY(dir.scalar("SELECT sql FROM sqlite_master WHERE name = 'Schede'").toString().contains("AUTOINCREMENT"));
    }

    void catalogueIsConsistent()
    {
        TempDataDir dir;
        const int orders = dir.scalar("SELECT count(*) FROM Indici").toInt();
        // On an empty table max(ID) is null and reads as 0, which would equal a count of 0 in the
        // next check, so one row at least is required first.
        QVERIFY(orders >= 1);
        QCOMPARE(dir.scalar("SELECT max(ID) FROM Indici").toInt(), orders); // 1..n without gaps
        QCOMPARE(dir.scalar("SELECT count(*) FROM Stampe WHERE Selezione NOT IN ('C','G')").toInt(), 0);
        // An order is '*', 'G' or the number of a row in Indici. With 5 rows there, '3' passes and
        // '6' is counted; a text that is no number casts to 0 and is counted too.
        QCOMPARE(dir.scalar("SELECT count(*) FROM Stampe WHERE Ordinamento NOT IN ('*','G') "
                            "AND CAST(Ordinamento AS INTEGER) NOT BETWEEN 1 AND ?",
                            {orders})
                     .toInt(),
                 0);
        // Every printout's template ships in the data directory.
        for (int id = 1; id <= dir.scalar("SELECT max(ID) FROM Stampe").toInt(); ++id) {
            const QString name = dir.scalar("SELECT Tracciato FROM Stampe WHERE ID = ?", {id}).toString();
            QVERIFY2(QFile::exists(dir.file(name)), qPrintable(name));
        }
        QVERIFY(QDir(dir.file("archivi")).exists());
    }

    void demoCellarIsBelievable()
    {
        TempDataDir dir(true);
        QVERIFY(dir.scalar("SELECT count(*) FROM Schede").toInt() >= 40);
        QVERIFY(dir.scalar("SELECT count(DISTINCT Gruppo) FROM Schede").toInt() >= 4);
        QVERIFY(dir.scalar("SELECT count(*) FROM Schede WHERE Quantita < Scorta").toInt() >= 3);
        // date('now') is the current day in UTC, so the demo needs dates on both sides of whatever
        // day the test runs.
        QVERIFY(dir.scalar("SELECT count(*) FROM Schede WHERE Scadenza < date('now')").toInt() >= 2);
        QVERIFY(dir.scalar("SELECT count(*) FROM Schede WHERE Scadenza > date('now')").toInt() >= 2);
        QVERIFY(dir.scalar("SELECT julianday(max(Data)) - julianday(min(Data)) FROM Giornale").toDouble() > 60);
        // The wine list prints a price for every wine on it.
        QCOMPARE(dir.scalar("SELECT count(*) FROM Schede WHERE Incarta = 1 AND Prezzo_Ven IS NULL").toInt(), 0);
    }

    // Its journal tells how each card's stock came about: loads less
    // unloads give the stock, no card is ever below none on any day, and
    // every movement belongs to a card.
    void demoJournalAddsUpToTheStock()
    {
        TempDataDir dir(true);
        // A card without movements sums to null, which coalesce turns into 0, so its stock must be
        // 0. Unloads are stored as negative quantities: 12 in and -5 out must leave 7 on the card.
        QCOMPARE(dir.scalar(R"(SELECT count(*) FROM Schede s WHERE s.Quantita <>
                                   (SELECT coalesce(sum(g.Quantita), 0) FROM Giornale g WHERE g.Codice = s.Codice))")
                     .toInt(),
                 0);
        QCOMPARE(dir.scalar("SELECT count(*) FROM Giornale WHERE Codice NOT IN (SELECT Codice FROM Schede)").toInt(),
                 0);
        // Compares two truth values: 'C' goes with a quantity above zero and any other reason with
        // zero or less. A 'C' of -3 gives 1 <> 0 and is counted.
        QCOMPARE(dir.scalar("SELECT count(*) FROM Giornale WHERE (Causale = 'C') <> (Quantita > 0)").toInt(), 0);
        // The stock at the end of each day, loads and unloads of that day taken together.
        QCOMPARE(dir.scalar(R"(SELECT count(*) FROM (SELECT DISTINCT Codice, Data FROM Giornale) d
                               WHERE (SELECT sum(g.Quantita) FROM Giornale g
                                      WHERE g.Codice = d.Codice AND g.Data <= d.Data) < 0)")
                     .toInt(),
                 0);
    }

    void setupRefusesAnExistingDatabase()
    {
        TempDataDir dir;
        const QByteArray before = [&] {
            QFile f(dir.databasePath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // The refusal must come before anything is written: the whole file is compared byte by
        // byte with its content from before the call.
        QVERIFY_THROWS_EXCEPTION(AppError, DataDirectorySetup().make(dir.path(), true));
        QFile f(dir.databasePath());
        f.open(QIODevice::ReadOnly);
        QCOMPARE(f.readAll(), before);
    }

    // A setup that fails part way leaves no half-made data directory: a new
    // one is not there at all (nor an empty folder), and one that existed
    // holds no database yet, so that the next try completes it.
    void aFailedSetupLeavesNoHalfMadeDataDirectory()
    {
        QTemporaryDir tmp;
        // A shipped folder without its database script: the files copy, the
        // database fails.
        const QString share = tmp.filePath("share");
        QVERIFY(QDir().mkpath(share + "/lang"));
        QVERIFY(QFile::copy(QStringLiteral(ENOCELL_SHARE_DIR "/lang/language.ini"), share + "/lang/language.ini"));
        QVERIFY(QDir().mkpath(tmp.filePath("new")));
        const QString fresh = tmp.filePath("new/cellar");
        const auto leftInNew = [&] {
            return QDir(tmp.filePath("new")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        QVERIFY_THROWS_EXCEPTION(AppError, DataDirectorySetup(share).make(fresh, false));
        QCOMPARE(leftInNew(), QStringList());
        // Nor does a server that cannot be reached.
        QVERIFY_THROWS_EXCEPTION(
            AppError, ServerCellar(QStringLiteral(ENOCELL_SHARE_DIR)).make("host=/nonexistent dbname=x", fresh, false));
        QCOMPARE(leftInNew(), QStringList());

        const QString existing = tmp.filePath("mine");
        QVERIFY(QDir().mkpath(existing));
        QVERIFY_THROWS_EXCEPTION(AppError, DataDirectorySetup(share).make(existing, false));
        QVERIFY(!QFileInfo::exists(existing + "/enocell.mdb"));
        DataDirectorySetup().make(existing, false);
        for (const char* name : {"enocell.mdb", "language.ini", "english.lng", "inventario.frf"})
            QVERIFY2(QFileInfo::exists(existing + "/" + name), name);
    }
};

ENOCELL_TEST(SchemaTest)
#include "SchemaTest.moc"
