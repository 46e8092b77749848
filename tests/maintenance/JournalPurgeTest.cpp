#include "TempDataDir.h"
#include "TestMain.h"

#include "data/JournalPurge.h"
#include "db/Database.h"
#include "db/DateValue.h"

#include <QSet>
#include <QTest>

// The purge as one statement: it takes exactly the rows that the row-by-row
// rule "the row's day is on or before the chosen day, or it has no date"
// takes, and it takes all of them or none.
class JournalPurgeTest : public QObject {
    Q_OBJECT

    static QSet<qint64> ids(const TempDataDir& dir)
    {
        QSet<qint64> all;
        const QString list = dir.scalar(R"(SELECT group_concat("ID") FROM "Giornale")").toString();
        for (const QString& id : list.split(',', Qt::SkipEmptyParts))
            all.insert(id.toLongLong());
        return all;
    }

private slots:
    void takesTheRowsTheRowByRowRuleTakes()
    {
        TempDataDir dir;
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
        for (const QString& text : stored) {
            QVERIFY2(db::storedToDays(text) != 0.0, qPrintable(text));
            dir.exec(R"(INSERT INTO "Giornale" ("Causale","Data") VALUES ('C', ?))", {text});
        }
        // The rows the rule keeps, by their ids in insertion order.
        QSet<qint64> expectedLeft;
        const QStringList inserted =
            dir.scalar(R"(SELECT group_concat("ID") FROM (SELECT "ID" FROM "Giornale" ORDER BY "ID"))")
                .toString()
                .split(',');
        QCOMPARE(inserted.size(), stored.size());
        for (int i = 0; i < stored.size(); ++i)
            if (db::dayOnly(db::storedToDays(stored.at(i))) > db::toDays(chosen))
                expectedLeft.insert(inserted.at(i).toLongLong());
        dir.exec(R"(INSERT INTO "Giornale" ("Causale","Data") VALUES ('C', NULL), ('C', ''))");
        const int rows = int(ids(dir).size());

        db::Database database;
        database.setFileName(dir.databasePath());
        database.open();
        // The time of day of the chosen date plays no part.
        const int deleted = purgeJournal(database, db::toDays(QDateTime(chosen, QTime(15, 45))));
        database.close();

        QCOMPARE(ids(dir), expectedLeft);
        QCOMPARE(deleted, rows - int(expectedLeft.size()));
    }

    void aFailureLeavesEveryRow()
    {
        TempDataDir dir;
        dir.exec(R"(INSERT INTO "Giornale" ("Causale","Data","Codice") VALUES
                    ('C','2026-01-01','A'), ('C','2026-01-02','KEEP'), ('C',NULL,'B'))");
        // A row the engine refuses to delete, in the middle of the journal.
        dir.exec(R"(CREATE TRIGGER "refuse" BEFORE DELETE ON "Giornale" WHEN old."Codice" = 'KEEP'
                    BEGIN SELECT RAISE(ABORT, 'the row is locked'); END)");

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

ENOCELL_TEST(JournalPurgeTest)
#include "JournalPurgeTest.moc"
