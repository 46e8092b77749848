#include "TempDataDir.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "db/Collation.h"
#include "db/Database.h"
#include "db/DisplayFormat.h"
#include "db/SortRanks.h"
#include "db/Statement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>
#include <sqlite3.h>

namespace {

// SHA-256 of the whole file. A file that cannot be opened reads as no bytes and gives the digest
// of empty content, not an error.
QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// Rows written and deleted again leave free pages for a compaction to give back.
void leaveFreePages(const TempDataDir& dir)
{
    dir.exec("CREATE TABLE Scratch (t TEXT)");
    // Writes 400 rows of 2000 characters, about 800,000 bytes, enough for many pages. SQLite puts
    // the pages of a dropped table on its free list and normally leaves the file at its size, so
    // the space is there for compact to win back.
    dir.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
             "INSERT INTO Scratch SELECT printf('%.2000c', 'x') FROM n");
    dir.exec("DROP TABLE Scratch");
}

}

class DatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void lockFileLivesWhileAnyConnectionIsOpen()
    {
        TempDataDir dir;
        const QString lock = dir.file("enocell.ldb");
        // Making the directory must leave no lock behind, or finding one after the first open
        // would prove nothing.
        QVERIFY(!QFile::exists(lock));
        db::Database first, second;
        first.setFileName(dir.databasePath());
        second.setFileName(dir.databasePath());
        first.open();
        QVERIFY(QFile::exists(lock));
        second.open();
        first.close();
        QVERIFY(QFile::exists(lock)); // the second still holds it
        second.close();
        QVERIFY(!QFile::exists(lock));
    }

    void unusableFilesGiveTheEngineMessageAndStayUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // A null array means no file at all, while the empty but non-null one below means a file
        // of zero bytes; the test tells them apart with isNull.
        QTest::newRow("missing") << QByteArray() << "Could not find file";
        QTest::newRow("empty") << QByteArray("") << "is empty";
        QTest::newRow("random bytes") << QByteArray(4096, 'x') << "not a database";
    }
    void unusableFilesGiveTheEngineMessageAndStayUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TempDataDir dir;
        QFile::remove(dir.databasePath());
        if (!content.isNull())
            writeFile(dir.databasePath(), content);
        // Listed after the file is put in place, so that a lock file, a temporary copy or a new
        // database left by a failed operation shows up as a difference.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        db::Database database;
        database.setFileName(dir.databasePath());
        // The three operations run in turn on the same file, so each also shows that the failure
        // before it left nothing that changes the message.
        for (auto op : {0, 1, 2}) {
            try {
                if (op == 0)
                    database.open();
                else if (op == 1)
                    db::Database::checkIntegrity(dir.databasePath());
                else
                    db::Database::compact(dir.databasePath());
                QFAIL("must fail");
            } catch (const AppError& e) {
                QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
            }
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
        if (!content.isNull())
            QCOMPARE(QFile(dir.databasePath()).size(), qint64(content.size()));
    }

    void damagedDatabaseIsRefusedByRepair()
    {
        TempDataDir dir(true);
        QFile f(dir.databasePath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The first page stays whole, so the file still passes for a SQLite database and the
        // damage has to be found by reading the pages. Bytes 4196, 4203, 4210 and so on get random
        // values.
        QByteArray bytes = f.readAll();
        // Scribble over the pages after the header and the first page.
        for (int i = 4096 + 100; i < bytes.size(); i += 7)
            bytes[i] = char(QRandomGenerator::global()->bounded(256));
        // readAll left the position at the end of the file; without going back the damaged bytes
        // would be appended after the good ones.
        f.seek(0);
        f.write(bytes);
        f.close();
        // Taken after the damage: the check has to leave even a broken file exactly as it found
        // it.
        const QByteArray before = digest(dir.databasePath());
        QVERIFY_THROWS_EXCEPTION(AppError, db::Database::checkIntegrity(dir.databasePath()));
        QCOMPARE(digest(dir.databasePath()), before);
    }

    void compactionKeepsRowsAndShrinksFile()
    {
        TempDataDir dir(true);
        dir.exec("DELETE FROM Giornale");
        leaveFreePages(dir);
        const qint64 cards = dir.scalar("SELECT count(*) FROM Schede").toLongLong();
        // Measured once the free pages exist, so the later size must be smaller because compaction
        // gave them back, while the count of cards shows that no row went with them.
        const qint64 size = QFileInfo(dir.databasePath()).size();
        db::Database::checkIntegrity(dir.databasePath());
        db::Database::compact(dir.databasePath());
        QCOMPARE(dir.scalar("SELECT count(*) FROM Schede").toLongLong(), cards);
        QVERIFY(QFileInfo(dir.databasePath()).size() < size);
        QVERIFY(!QFile::exists(dir.databasePath() + ".compacting"));
    }

    void compactionFailingMidwayLeavesTheOriginal()
    {
        TempDataDir dir(true);
        leaveFreePages(dir);
        const QByteArray before = digest(dir.databasePath());
        // Something in the way of the temporary copy makes the compaction fail.
        QDir(dir.path()).mkdir("enocell.mdb.compacting");
        // A directory that is not empty yields neither to a file removal nor to a plain rmdir, so
        // the obstacle cannot be cleared away in passing.
        QDir(dir.path() + "/enocell.mdb.compacting").mkdir("busy");
        QVERIFY_THROWS_EXCEPTION(AppError, db::Database::compact(dir.databasePath()));
        QCOMPARE(digest(dir.databasePath()), before);
    }

    void textOrder()
    {
        // Zero means equal in the order, not the same text: names that differ in case alone tie,
        // and a list needs a further key such as the ID to place them.
        QVERIFY(db::compareText(u"rossi", u"Rossi") == 0);
        QVERIFY(db::compareText(u"a", u"à") < 0);
        QVERIFY(db::compareText(u"à", u"b") < 0);
        QVERIFY(db::compareText(u"Müller", u"Muller") != 0);
        // Accents count only once the bare letters are equal. Here l comes before t after the same
        // first letter, so the accent on the É has no say.
        QVERIFY(db::compareText(u"Élite", u"etna") < 0);
        QVERIFY(db::compareText(u"Château", u"CHATEAU") > 0);
        QVERIFY(db::compareText(u"Château", u"château") == 0);
        QVERIFY(db::compareText(u"Château", u"Chatelet") < 0);
        QVERIFY(db::compareText(u"Ωmega", u"ωmega") == 0); // beyond the Latin letters too
        QVERIFY(db::compareText(u"", u"a") < 0);
        QVERIFY(db::compareText(u"Ἀθήνα", u"αθηνα") > 0);      // breathing and accent after the bare letters
        QVERIFY(db::compareText(u"Ἀθήνα", u"αθηνω") < 0);      // ... but only between equal letters
        QVERIFY(db::compareText(u"e\u0301lite", u"etna") < 0); // a combining accent is not a letter
        QVERIFY(db::compareText(u"ЖАР", u"жар") == 0);
    }

    // The database's order and the program's comparison agree on every text,
    // whatever its script, and sort it as one consistent order.
    void textOrderInTheDatabaseIsTheProgramsOrder()
    {
        // The two commas in a row before Zibibbo yield an empty string, so the empty text takes
        // part too.
        const QStringList texts =
            QString::fromUtf8(
                "L’Arco,L'Arco,Larco,l’arco,—Riserva,Riserva — 2019,Prezzo €,prezzo e,Ωmega,ωmega,omega,Ölgrube,"
                "Oelgrube,Жемчужина,жемчужина,Straße,Strasse,ﬁano,fiano,Fiano,😀 Vino,Vino 😀,Vino,vino,àrneis,"
                "Arneis,e\u0301tna,étna,etna,,Zibibbo,中文,日本酒")
                .split(',');
        TempDataDir dir;
        dir.exec("CREATE TABLE Words (Id INTEGER PRIMARY KEY, Word TEXT)");
        for (const QString& t : texts)
            dir.exec("INSERT INTO Words (Word) VALUES (?)", {t});
        db::Database database;
        database.setFileName(dir.databasePath());
        database.open();
        QStringList inDatabase;
        {
            // Id follows the order of insertion, so ties come out as listed. The stable sort below
            // keeps ties the same way; without both, equal names such as Vino and vino could
            // differ in order for no reason.
            db::Statement st(database.handle(), "SELECT Word FROM Words ORDER BY Word COLLATE ENOCELL, Id");
            while (st.step())
                inDatabase << st.text(0);
        }
        QStringList inProgram = texts;
        std::stable_sort(inProgram.begin(), inProgram.end(),
                         [](const QString& a, const QString& b) { return db::compareText(a, b) < 0; });
        QCOMPARE(inDatabase, inProgram);
        // Swapping the arguments must negate the very number returned, not just its sign. Where a
        // and b are the same text, this holds only for 0.
        for (const QString& a : texts)
            for (const QString& b : texts)
                QCOMPARE(db::compareText(a, b), -db::compareText(b, a));
    }

    // A file whose index was built in another text order (an older ICU, or
    // the order the program had before) has it built again at its first
    // opening, and keeps the order's version, so later openings leave it be.
    void anIndexOfAnotherTextOrderIsBuiltAgain()
    {
        TempDataDir dir;
        const QByteArray path = QFile::encodeName(dir.databasePath());
        {
            sqlite3* handle = nullptr;
            QCOMPARE(sqlite3_open(path.constData(), &handle), SQLITE_OK);
            auto reversed = [](void*, int na, const void* a, int nb, const void* b) {
                return -QByteArray(static_cast<const char*>(a), na)
                            .compare(QByteArray(static_cast<const char*>(b), nb));
            };
            sqlite3_create_collation(handle, db::kCollation, SQLITE_UTF8, nullptr, reversed);
            QCOMPARE(sqlite3_exec(handle,
                                  "CREATE TABLE Words (Id INTEGER PRIMARY KEY, Word TEXT);"
                                  "CREATE INDEX Words_Word ON Words (Word COLLATE ENOCELL);"
                                  "INSERT INTO Words (Word) VALUES ('b'), ('a'), ('c'); PRAGMA user_version = 1",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(handle);
        }
        db::Database database;
        database.setFileName(dir.databasePath());
        database.open();
        auto text = [&](const char* sql) {
            QStringList rows;
            db::Statement st(database.handle(), QString::fromLatin1(sql));
            while (st.step())
                rows << st.text(0);
            return rows.join(QLatin1Char(','));
        };
        QCOMPARE(text("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(text("SELECT Word FROM Words INDEXED BY Words_Word ORDER BY Word COLLATE ENOCELL"),
                 QStringLiteral("a,b,c"));
        QCOMPARE(text("PRAGMA user_version"), QString::number(db::collationVersion()));
    }

    // A text's sort key orders as the text does, so that a list sorted by the
    // keys is in the database's order: the tricky texts above, and texts made
    // at random of letters, accents, combining marks, apostrophes, digits,
    // spaces, NUL and characters beyond the basic plane.
    void sortKeysOrderAsTheTexts()
    {
        QStringList texts =
            QString::fromUtf8(
                "L’Arco,L'Arco,Larco,l’arco,—Riserva,Riserva — 2019,Prezzo €,prezzo e,Ωmega,ωmega,omega,Ölgrube,"
                "Oelgrube,Жемчужина,жемчужина,Straße,Strasse,ﬁano,fiano,Fiano,😀 Vino,Vino 😀,Vino,vino,àrneis,"
                "Arneis,e\u0301tna,étna,etna,,Zibibbo,中文,日本酒,ǅemal,ǆemal,DŽemal,İzmir,izmir,ıslak,"
                "\u212Aelvin,kelvin,Kelvin,ſtrasse,strasse,αλφα,άλφα,ἀλφα")
                .split(',');
        // These are added one by one because a NUL would end the C string above. They show that a
        // NUL counts as a character within a text and that half a surrogate pair still gets a key.
        texts << QString(QChar(0)) << QStringLiteral("a") + QChar(0) << QStringLiteral("a") + QChar(0) + "b"
              << QStringLiteral("ab") << QString(QChar(0xd800)) + "x"; // a lone surrogate
        // The last two characters take two UTF-16 units each and mid picks single units, so the
        // random texts also contain halves of pairs.
        const QString alphabet = QString::fromUtf8("aAbBeEàÀéÉèƒßΩωЖж'’ 09\u0301\u0308kKſsαά\u212A") + QChar(0)
                                 + QString::fromUtf8("😀𝔸");
        quint32 seed = 7;
        // A linear congruential generator that wraps in 32 bits. The low bits of such a generator
        // repeat after short periods, so the upper ones are used.
        auto random = [&seed](int below) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % quint32(below));
        };
        for (int i = 0; i < 400; ++i) {
            QString t;
            // Gives lengths from 0 to 5; texts this short often share a beginning or differ in one
            // character, which is where a key could go wrong.
            for (int n = random(6); n > 0; --n)
                t += alphabet.mid(random(int(alphabet.size())), 1);
            texts << t;
        }
        // Both comparisons promise a sign and not a size, so results such as 3 and 1 must count as
        // agreeing.
        auto sign = [](int c) { return (c > 0) - (c < 0); };
        std::vector<std::string> keys;
        for (const QString& t : std::as_const(texts))
            keys.push_back(db::sortKey(t));
        // Takes the pairs in both directions and each text with itself, so texts that compare
        // equal must also have identical keys.
        for (qsizetype a = 0; a < texts.size(); ++a)
            for (qsizetype b = 0; b < texts.size(); ++b)
                if (sign(keys[size_t(a)].compare(keys[size_t(b)])) != sign(db::compareText(texts[a], texts[b])))
                    QFAIL(qPrintable(QStringLiteral("\"%1\" and \"%2\"").arg(texts[a], texts[b])));
    }

    // The ranks of a text column follow the text order, texts that compare
    // equal sharing one, over more texts than the keys' first block holds;
    // a value held as another type ranks by its text.
    void textRanksFollowTheTextOrder()
    {
        quint32 seed = 5;
        auto random = [&seed](int below) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % quint32(below));
        };
        const QString alphabet = QString::fromUtf8("aAàbBcčdeéEzZ Ø-1");
        std::vector<QVariant> held;
        for (int i = 0; i < 40000; ++i) {
            QString t;
            for (int n = 1 + random(40); n > 0; --n)
                t += alphabet.mid(random(int(alphabet.size())), 1);
            held.emplace_back(t);
        }
        held.emplace_back();          // null ranks first
        held.emplace_back(qint64(7)); // as "7"
        held.emplace_back(QStringLiteral("7"));
        std::vector<const QVariant*> values;
        for (const QVariant& v : held)
            values.push_back(&v);
        const db::SortRanks ranks = db::textRanks(values);
        QCOMPARE(ranks.ranks.size(), values.size());
        QCOMPARE(ranks.ranks[held.size() - 3], 0u);
        QCOMPARE(ranks.ranks[held.size() - 2], ranks.ranks[held.size() - 1]);
        auto sign = [](long long c) { return (c > 0) - (c < 0); };
        for (size_t i = 0; i + 1 < held.size(); ++i) {
            const size_t j = size_t(random(int(held.size() - 3)));
            if (held[i].isNull())
                continue;
            const int byText = sign(db::compareText(held[i].toString(), held[j].toString()));
            const int byRank = sign((long long)ranks.ranks[i] - (long long)ranks.ranks[j]);
            if (byText != byRank)
                QFAIL(qPrintable(QStringLiteral("\"%1\" and \"%2\"").arg(held[i].toString(), held[j].toString())));
        }
    }

    // Rows sorted on the ranks of their keys come in the order of the keys in
    // turn, then of the ids, whether the ranks fit in one number or not.
    void rowsSortByRanksThenIds_data()
    {
        QTest::addColumn<quint32>("highest");
        QTest::newRow("few ranks") << quint32(5);
        // A rank of 2 to the 30th needs 31 bits, so three columns need 93, more than a 64-bit
        // number holds. With a highest rank of 5 they need 9.
        QTest::newRow("ranks too wide to pack") << (quint32(1) << 30);
    }
    void rowsSortByRanksThenIds()
    {
        QFETCH(quint32, highest);
        quint32 seed = 11;
        auto random = [&seed](quint32 below) {
            seed = seed * 1103515245u + 12345u;
            // Shifting by 8 keeps 24 bits, values up to 16,777,215, as the ids below draw from a
            // range of a million.
            return (seed >> 8) % below;
        };
        const size_t n = 3000;
        std::vector<db::SortRanks> columns(3);
        for (db::SortRanks& c : columns) {
            c.highest = highest;
            // Six values over three columns make 216 combinations for 3000 rows, so about 14 rows
            // share each one and the ids have to decide among them.
            for (size_t i = 0; i < n; ++i)
                c.ranks.push_back(random(6) * (highest / 5)); // few values: many ties
        }
        std::vector<qint64> ids;
        // The row number stays below the step of 4000, so two rows that draw the same random
        // number still get different ids.
        for (size_t i = 0; i < n; ++i)
            ids.push_back(qint64(random(1000000)) * 4000 + qint64(i) - 500000); // unique, some negative
        const std::vector<db::RankedKey> keys = {{&columns[0], false}, {&columns[1], true}, {&columns[2], false}};
        std::vector<quint32> expected(n);
        for (size_t i = 0; i < n; ++i)
            expected[i] = quint32(i);
        // A descending key is turned round by taking the rank from the highest: with 5 as the
        // highest, rank 5 becomes 0 and 0 becomes 5. The comparison below can then be ascending
        // for all keys, and the ids stay ascending under a descending key too.
        auto rank = [&](size_t k, quint32 i) {
            return keys[k].descending ? highest - keys[k].column->ranks[i] : keys[k].column->ranks[i];
        };
        std::sort(expected.begin(), expected.end(), [&](quint32 a, quint32 b) {
            for (size_t k = 0; k < keys.size(); ++k)
                if (rank(k, a) != rank(k, b))
                    return rank(k, a) < rank(k, b);
            return ids[a] < ids[b];
        });
        QVERIFY(db::sortedPositions(keys, ids) == expected);
    }

    void displayFormats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        // The expected texts are built with the decimal point of the current locale, so the test
        // holds wherever it runs.
        const QString sep = QLocale().decimalPoint();
        QTest::newRow("zero whole") << 0.0 << "#"
                                    << "";
        QTest::newRow("markup rounds") << 1.8 << "#"
                                       << "2";
        QTest::newRow("price") << 4.5 << "0.00;;#"
                               << "4" + sep + "50";
        // The format has one section each for positive, negative and zero values. With the middle
        // one empty, a negative number takes the first section and its minus sign.
        QTest::newRow("negative price") << -2.0 << "0.00;;#"
                                        << "-2" + sep + "00";
        QTest::newRow("zero price") << 0.0 << "0.00;;#"
                                    << "";
        QTest::newRow("quantity") << 12.0 << "0;;#"
                                  << "12";
        QTest::newRow("markup, one decimal") << 1.8 << "0.##;;#"
                                             << "1" + sep + "8";
        QTest::newRow("markup, whole") << 2.0 << "0.##;;#"
                                       << "2";
        QTest::newRow("markup, rounded to two") << 2.345678 << "0.##;;#"
                                                << "2" + sep + "35";
        QTest::newRow("markup, tens kept") << 10.0 << "0.##;;#"
                                           << "10";
        // The value rounds to zero at two decimals and is then shown as zero is, with nothing, and
        // not as a bare 0.
        QTest::newRow("markup, zero") << 0.001 << "0.##;;#"
                                      << "";
    }
    void displayFormats()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QCOMPARE(db::formatNumber(value, format), shown);
    }
};

// Q_OBJECT stands in a .cpp file here, so the generated .moc has to be included after the class;
// without it the meta-object would be missing at link time.
ENOCELL_TEST(DatabaseTest)
#include "DatabaseTest.moc"
