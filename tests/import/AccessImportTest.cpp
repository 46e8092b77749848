/*
 * Checks the conversion of an Access database to SQLite against a second reader, the mdb-export
 * tool. The fixture is converted in a temporary folder; the kept original then goes through
 * mdbExport and parseCsv, the new database through Converted, and differenceOf compares them cell
 * by cell. Further tests cover the name the old file is kept under, input that must be refused
 * without touching the folder, and the making of a whole data directory.
 */
#include "ImportFiles.h"
#include "TestMain.h"
#include "data/SchemaUpgrade.h"

#include "core/Errors.h"
#include "data/AccessImport.h"
#include "db/Statement.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <sqlite3.h>

namespace {

using Rows = QList<QVariantList>; // a null QVariant is a missing value

// mdb-export's CSV: texts and dates quoted with doubled quotes inside, numbers
// bare, a missing value an empty bare field.
Rows parseCsv(const QString& text)
{
    Rows rows;
    QVariantList row;
    QString field;
    // inQuotes says whether the reader is between quotes now; quoted remembers until the field
    // ends that it had quotes at all. Only the second can tell an empty text from a missing value.
    bool quoted = false, inQuotes = false;
    auto endField = [&] {
        row << (quoted ? QVariant(field) : field.isEmpty() ? QVariant() : QVariant(field));
        field.clear();
        quoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            // A doubled quote stands for one quote character. It has to be tested before the
            // closing quote, and the second of the pair is skipped.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                // Commas and line breaks between quotes are part of the text, so a note of several
                // lines stays one field.
                field += c;
            }
        } else if (c == u'"') {
            inQuotes = quoted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\n') {
            // A row is stored only at its line feed, so the text has to end with one. The carriage
            // return of a CRLF is dropped below when it stands outside quotes.
            endField();
            rows << row;
            row.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    return rows;
}

// Returns the data rows and appends the column names to header. If the tool can't be started,
// takes over a minute or reports an error, both stay empty, and the comparison of column names in
// the caller then fails.
Rows mdbExport(const QString& file, const QString& table, QStringList* header)
{
    QProcess p;
    // The same format serves dates and dates with time, so a plain date is exported with 00:00:00
    // behind it; differenceOf allows for that.
    const QString iso = QStringLiteral("%Y-%m-%d %H:%M:%S");
    p.start(QStringLiteral("mdb-export"), {QStringLiteral("-D"), iso, QStringLiteral("-T"), iso, file, table});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    Rows rows = parseCsv(QString::fromUtf8(p.readAllStandardOutput()));
    // takeFirst removes the header line, leaving only data in rows.
    if (!rows.isEmpty())
        for (const QVariant& name : rows.takeFirst())
            *header << name.toString();
    return rows;
}

// Owns a read-only connection to a converted database, so looking at the result can't change it. A
// file that won't open ends the whole test program.
struct Converted {
    explicit Converted(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Converted() { sqlite3_close(handle); }
    // Every row in the order the conversion wrote them, with the column types.
    Rows rows(const QString& table, QStringList* names, QStringList* types) const
    {
        // In the answer of table_info, column 1 is the name and column 2 the declared type. They
        // come in the order SELECT * uses, so one index serves names, types and cells.
        db::Statement info(handle, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (info.step()) {
            *names << info.text(1);
            *types << info.text(2);
        }
        db::Statement st(handle, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        Rows rows;
        while (st.step()) {
            QVariantList row;
            // A NULL becomes a QVariant without a value, the same form parseCsv gives a missing
            // field.
            for (int c = 0; c < st.columnCount(); ++c)
                row << (st.isNull(c) ? QVariant() : st.value(c));
            rows << row;
        }
        return rows;
    }
    // First column of the first row, or a null QVariant when the query gives no row.
    QVariant scalar(const QString& sql) const
    {
        db::Statement st(handle, sql);
        return st.step() ? st.value(0) : QVariant();
    }
    sqlite3* handle = nullptr;
};

// Whether the stored value is the one mdb-export shows, read as its column's type.
QString differenceOf(const QVariant& stored, const QVariant& exported, const QString& type)
{
    // Two missing values agree; one missing value is a difference, even against an empty text. An
    // empty result of this function means equal.
    if (stored.isNull() || exported.isNull())
        return stored.isNull() && exported.isNull() ? QString() : QStringLiteral("one of them missing");
    const QString shown = exported.toString();
    // Dates are recognised by the declared column type because their stored value is compared as
    // text. A stored "2031-12-31" has 10 characters and becomes "2031-12-31 00:00:00" before the
    // comparison.
    if (type == QLatin1String("DATETIME")) {
        const QString text = stored.toString();
        return (text.size() == 10 ? text + QStringLiteral(" 00:00:00") : text) == shown ? QString()
                                                                                        : QStringLiteral("date");
    }
    if (stored.typeId() == QMetaType::Double) {
        const double a = stored.toDouble(), b = shown.toDouble();
        // The exported number went through decimal text, so the margin is relative: about 1.1e-14
        // for 11.333. The comparison needs <= because two zeros have a margin of zero.
        return std::fabs(a - b) <= 1e-15 * std::max(std::fabs(a), std::fabs(b)) ? QString() : QStringLiteral("number");
    }
    if (stored.typeId() == QMetaType::LongLong)
        return stored.toLongLong() == shown.toLongLong() ? QString() : QStringLiteral("integer");
    return stored.toString() == shown ? QString() : QStringLiteral("text");
}

}

// The Windows program's Access database carried over to the program's own:
// every row and value, the old file kept, nothing changed when it fails.
class AccessImportTest : public QObject {
    Q_OBJECT
private slots:
    void convertsEveryRowAsMdbExportReadsIt()
    {
        REQUIRE_FIXTURE(accessFixture());
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("enocell.mdb"));
        QVERIFY(QFile::copy(accessFixture(), database));
        // Every progress call is recorded so that the first and last can be checked below.
        QList<QPair<qint64, qint64>> progress;
        const AccessImport::Result result = AccessImport([&](qint64 done, qint64 total) {
                                                progress.append({done, total});
                                            }).convertInPlace(database);

        const QVector<QPair<QString, qint64>> expectedCounts{
            {"Configurazione", 1}, {"Schede", 8}, {"Giornale", 6}, {"Stampe", 3}, {"Indici", 4}};
        // The order of the tables is compared as well as the counts.
        QCOMPARE(result.rowsPerTable, expectedCounts);
        QVERIFY(result.ignored.isEmpty());
        QCOMPARE(result.keptAs, dir.filePath(QStringLiteral("enocell_access.mdb")));
        QCOMPARE(fileBytes(result.keptAs), fileBytes(accessFixture()));
        // Hidden files are listed too, so a lock file or a half-made database left behind would
        // show up here.
        QCOMPARE(QDir(dir.path()).entryList({"*.mdb", "*.ldb", "*converting*"}, QDir::Files | QDir::Hidden),
                 QStringList({"enocell.mdb", "enocell_access.mdb"}));
        // The SQLite header is 16 bytes with its closing NUL. The length is given because
        // QByteArray would otherwise stop before that NUL.
        QVERIFY(fileBytes(database).startsWith(QByteArray("SQLite format 3\0", 16)));
        // The total is the sum of the expected rows: 1 + 8 + 6 + 3 + 4 = 22.
        QCOMPARE(progress.first(), qMakePair(qint64(0), qint64(22)));
        QCOMPARE(progress.last(), qMakePair(qint64(22), qint64(22)));

        const Converted converted(database);
        for (const auto& [table, count] : expectedCounts) {
            QStringList exportedNames, names, types;
            const Rows exported = mdbExport(result.keptAs, table, &exportedNames);
            Rows stored = converted.rows(table, &names, &types);
            // The columns this program added to the Windows program's tables
            // come out empty.
            for (qsizetype c = names.size() - 1; c >= 0; --c) {
                if (!data::isAddedColumn(table, names[c]))
                    continue;
                // The cell leaves every row along with its name and type; otherwise the index c
                // would point at different columns below.
                for (QVariantList& row : stored) {
                    QVERIFY(row[c].isNull());
                    row.removeAt(c);
                }
                names.removeAt(c);
                types.removeAt(c);
            }
            // Names and sizes are settled first, because the loops below use the same indexes on
            // both sides.
            QCOMPARE(exportedNames, names);
            QCOMPARE(stored.size(), int(count));
            QCOMPARE(exported.size(), stored.size());
            for (int r = 0; r < stored.size(); ++r)
                for (int c = 0; c < names.size(); ++c) {
                    const QString difference = differenceOf(stored[r][c], exported[r][c], types[c]);
                    QVERIFY2(
                        difference.isEmpty(),
                        qPrintable(QStringLiteral("%1 row %2 %3: %4 (stored %5, exported %6)")
                                       .arg(table)
                                       .arg(r + 1)
                                       .arg(names[c], difference, stored[r][c].toString(), exported[r][c].toString())));
                }
        }
        // What the fixture is made to show, read without mdb-export.
        QCOMPARE(converted.scalar("SELECT group_concat(ID) FROM Schede").toString(), QString("1,2,3,4,5,6,7,8"));
        // Accented letters show that the text was decoded correctly, not just copied as bytes.
        QCOMPARE(converted.scalar("SELECT Descrizione FROM Schede WHERE ID = 2").toString(),
                 QString("Château Dubois Grand Vin"));
        QCOMPARE(converted.scalar("SELECT Zona FROM Schede WHERE ID = 2").toString(), QString("Saint-Émilion"));
        QCOMPARE(converted.scalar("SELECT Composizione FROM Schede WHERE ID = 3").toString(),
                 QString("Müller-Thurgau"));
        QVERIFY(converted.scalar("SELECT Degustazione FROM Schede WHERE ID = 2").toString().startsWith("Più evoluto"));
        QCOMPARE(converted.scalar("SELECT Prezzo_Acq FROM Schede WHERE ID = 5").toDouble(), 11.333);
        QCOMPARE(converted.scalar("SELECT Prezzo_Acq FROM Schede WHERE ID = 6").toDouble(), 9.8);
        // Negative stock has to keep its sign.
        QCOMPARE(converted.scalar("SELECT Quantita FROM Schede WHERE ID = 4").toDouble(), -2.0);
        QCOMPARE(converted.scalar("SELECT Scadenza FROM Schede WHERE ID = 1").toString(), QString("2031-12-31"));
        // A missing date has to stay NULL instead of turning into some default day.
        QVERIFY(converted.scalar("SELECT Scadenza FROM Schede WHERE ID = 3").isNull());
        QVERIFY(converted.scalar("SELECT Data FROM Giornale WHERE ID = 6").isNull());
        // All conditions sit in one query, so the count is 1 only if row 8 has a missing
        // description next to a flag stored as 0.
        QCOMPARE(converted
                     .scalar("SELECT count(*) FROM Schede WHERE ID = 8 AND Descrizione IS NULL AND Incarta = 0 "
                             "AND Ricarico = 1.8")
                     .toInt(),
                 1);
        // typeof asks SQLite how the value is stored; reading it as text would look the same for
        // the integer 1 and the text "1".
        QCOMPARE(converted.scalar("SELECT typeof(Ordine) FROM Stampe WHERE ID = 1").toString(), QString("integer"));
        // The quotes inside the value belong to it and must survive unchanged.
        QCOMPARE(converted.scalar("SELECT Ordine FROM Indici WHERE ID = 4").toString(),
                 QString("\"Collocazione\",Descrizione"));
        // New rows go on after the kept IDs.
        QCOMPARE(converted.scalar("SELECT seq FROM sqlite_sequence WHERE name = 'Schede'").toInt(), 8);
    }

    // With enocell_access.mdb and enocell_access_2.mdb taken, the next name is
    // enocell_access_3.mdb. The two files have different contents, so overwriting or swapping them
    // would be noticed.
    void keepsTheOldFileUnderTheNextFreeName()
    {
        REQUIRE_FIXTURE(accessFixture());
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("enocell.mdb"));
        QVERIFY(QFile::copy(accessFixture(), database));
        writeBytes(dir.filePath("enocell_access.mdb"), "first");
        writeBytes(dir.filePath("enocell_access_2.mdb"), "second");

        const AccessImport::Result result = AccessImport().convertInPlace(database);

        QCOMPARE(result.keptAs, dir.filePath("enocell_access_3.mdb"));
        QCOMPARE(fileBytes(result.keptAs), fileBytes(accessFixture()));
        QCOMPARE(fileBytes(dir.filePath("enocell_access.mdb")), QByteArray("first"));
        QCOMPARE(fileBytes(dir.filePath("enocell_access_2.mdb")), QByteArray("second"));
    }

    // Each row pairs a broken database with the pieces its error message must contain, so the
    // message has to name the actual trouble.
    void refusesWhatItCannotConvert_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("told"); // parts of the message
        const QByteArray fixture = fileBytes(accessFixture());
        QByteArray noise(8192, '\0');
        // The fixed seed gives the same noise on every run.
        QRandomGenerator random(14);
        for (char& b : noise)
            b = char(random.bounded(256));
        QTest::newRow("random bytes") << noise << QStringList{"is not an Access database"};
        // 100000 bytes are 24 blocks of 4096 and 1696 bytes more, so the cut leaves a partial
        // block. The next two lengths are whole multiples, 32 and 47 blocks, and the damage is
        // noticed only when a table or its rows are read.
        QTest::newRow("cut inside a page") << fixture.left(100000) << QStringList{"incomplete"};
        QTest::newRow("cut before the last tables")
            << fixture.left(131072) << QStringList{"table Giornale", "damaged or incomplete"};
        QTest::newRow("cut before the rows of Indici")
            << fixture.left(192512) << QStringList{"Table Indici, row 1 of 4", "damaged or incomplete"};
        // The new name is as long as the old one, here and in the next row. The message must
        // report both sides: what is lacking and what was found but not used.
        QTest::newRow("a table missing") << fixtureRenaming("Indici", "Indicx")
                                         << QStringList{"lacks table Indici", "not used: Indicx"};
        QTest::newRow("a column missing")
            << fixtureRenaming("Note", "Nota") << QStringList{"lacks column Schede.Note", "not used: Schede.Nota"};
    }
    void refusesWhatItCannotConvert()
    {
        REQUIRE_FIXTURE(accessFixture());
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, told);
        // Empty bytes would mean the row had nothing to test, because the fixture or its renamed
        // copy could not be made.
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("enocell.mdb"));
        writeBytes(database, bytes);
        // Taken after the broken file is written and before the conversion, so it covers that file
        // and anything the attempt might leave behind.
        const auto before = folderContent(dir.path());

        QString message;
        // Caught by hand because the text of the message is needed. If nothing is thrown, message
        // stays empty and the first expected part fails the test.
        try {
            AccessImport().convertInPlace(database);
        } catch (const AppError& e) {
            message = e.message();
        }
        for (const QString& part : told)
            QVERIFY2(message.contains(part), qPrintable(message));
        QCOMPARE(folderContent(dir.path()), before);
    }

    // Starts from the fixture itself, which makeDataDirectory reads as its source, and expects the
    // database together with the language files, a template and the archivi folder.
    void makesADataDirectoryFromTheOldFile()
    {
        REQUIRE_FIXTURE(accessFixture());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("cellar"));
        const AccessImport::Result result = AccessImport().makeDataDirectory(accessFixture(), target);

        // Index 1 is Schede because the tables are reported in a fixed order, with Configurazione
        // first.
        QCOMPARE(result.rowsPerTable.at(1), qMakePair(QString("Schede"), qint64(8)));
        for (const char* name : {"enocell.mdb", "language.ini", "english.lng", "italiano.lng", "scheda.frf"})
            QVERIFY2(QFileInfo::exists(QDir(target).filePath(name)), name);
        QVERIFY(QFileInfo(QDir(target).filePath("archivi")).isDir());
        // The temporary Converted closes its connection at the end of this statement, before the
        // second attempt on the same directory.
        QCOMPARE(Converted(QDir(target).filePath("enocell.mdb")).scalar("SELECT Utente FROM Configurazione").toString(),
                 QString("Enoteca Al Ponte"));
        QCOMPARE(QDir(target).entryList({"*converting*"}, QDir::Files | QDir::Hidden), QStringList());

        // A second run into the same directory must throw and leave the database already there
        // byte for byte as it was.
        const QByteArray converted = fileBytes(QDir(target).filePath("enocell.mdb"));
        QVERIFY_THROWS_EXCEPTION(AppError, AccessImport().makeDataDirectory(accessFixture(), target));
        QCOMPARE(fileBytes(QDir(target).filePath("enocell.mdb")), converted);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file, and it
// has to come after the class.
ENOCELL_TEST(AccessImportTest)
#include "AccessImportTest.moc"
