#include "EngineCellar.h"
#include "TempDataDir.h"
#include "TestMain.h"

#include "data/JournalPurge.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Query.h"

#include <QSet>
#include <QTest>

// The purge as one statement: it takes exactly the rows that the row-by-row
// rule "the row's day is on or before the chosen day, or it has no date"
// takes, and it takes all of them or none.
class JournalPurgeTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

    // The journal's IDs in their order.
    static QList<qint64> ids(const TempDataDir& dir)
    {
        const auto database = dir.open();
        db::Query q(*database);
        q.setSql(QStringLiteral(R"(SELECT "ID" FROM "Giornale" ORDER BY "ID")"));
        q.open();
        QList<qint64> all;
        for (int row = 0; row < q.rowCount(); ++row)
            all << q.value(row, 0).toLongLong();
        return all;
    }

public:
    explicit JournalPurgeTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void takesTheRowsTheRowByRowRuleTakes()
    {
        const QDate chosen(2026, 3, 10);
        // Whole days and times around the chosen day, the ends of a day, the
        // turn of a month and a year, and rows without a date.
        QStringList stored;
        for (int offset = -40; offset <= 40; ++offset) {
            const QString day = chosen.addDays(offset).toString(Qt::ISODate);
            stored << day << day + " 00:00:00" << day + " 00:00:01" << day + " 12:00:00" << day + " 23:59:59";
        }
        for (const char* edge : {"2025-12-31 23:59:59", "2026-01-01", "2026-02-28", "2026-03-01 00:00:00"})
            stored << edge;
        for (const QString& text : stored)
            QVERIFY2(db::storedToDays(text) != 0.0, qPrintable(text));
        // Written to the file, then copied with their IDs where the test runs.
        const EngineCellar cellar(m_onServer, false, [&](const TempDataDir& file) {
            for (const QString& text : stored)
                file.exec(R"(INSERT INTO "Giornale" ("Causale","Data") VALUES ('C', ?))", {text});
            // An empty date text, as older files hold, is no date on either engine.
            file.exec(R"(INSERT INTO "Giornale" ("Causale","Data") VALUES ('C', NULL), ('C', ''))");
        });
        const TempDataDir& dir = cellar.dir();
        // The rows the rule keeps, by their ids in insertion order.
        QSet<qint64> expectedLeft;
        const QList<qint64> inserted = ids(dir);
        QCOMPARE(inserted.size(), stored.size() + 2);
        for (int i = 0; i < stored.size(); ++i)
            if (db::dayOnly(db::storedToDays(stored.at(i))) > db::toDays(chosen))
                expectedLeft.insert(inserted.at(i));
        const int rows = int(inserted.size());

        db::Database database;
        database.setFileName(dir.databasePath());
        database.open();
        // The time of day of the chosen date plays no part.
        const int deleted = purgeJournal(database, db::toDays(QDateTime(chosen, QTime(15, 45))));
        database.close();

        const QList<qint64> left = ids(dir);
        QCOMPARE(QSet<qint64>(left.begin(), left.end()), expectedLeft);
        QCOMPARE(deleted, rows - int(expectedLeft.size()));
    }

    void aFailureLeavesEveryRow()
    {
        const TempDataDir dir(false, m_onServer);
        dir.exec(R"(INSERT INTO "Giornale" ("Causale","Data","Codice") VALUES
                    ('C','2026-01-01','A'), ('C','2026-01-02','KEEP'), ('C',NULL,'B'))");
        // A row the engine refuses to delete, in the middle of the journal.
        if (m_onServer) {
            dir.exec(R"(CREATE FUNCTION "refuse"() RETURNS trigger LANGUAGE plpgsql AS
                        $$ BEGIN RAISE EXCEPTION 'the row is locked'; END $$)");
            dir.exec(R"(CREATE TRIGGER "refuse" BEFORE DELETE ON "Giornale" FOR EACH ROW
                        WHEN (old."Codice" = 'KEEP') EXECUTE FUNCTION "refuse"())");
        } else {
            dir.exec(R"(CREATE TRIGGER "refuse" BEFORE DELETE ON "Giornale" WHEN old."Codice" = 'KEEP'
                        BEGIN SELECT RAISE(ABORT, 'the row is locked'); END)");
        }

        db::Database database;
        database.setFileName(dir.databasePath());
        database.open();
        bool failed = false;
        try {
            purgeJournal(database, db::toDays(QDate(2026, 12, 31)));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(!database.inTransaction());
        database.close();
        QCOMPARE(dir.scalar(R"(SELECT count(*) FROM "Giornale")").toInt(), 3);
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(JournalPurgeTest)
#include "JournalPurgeTest.moc"
