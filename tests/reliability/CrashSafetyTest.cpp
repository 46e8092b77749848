#include "TempDataDir.h"
#include "TestMain.h"
#include "TrialSeed.h"
#include "WorkerProcess.h"
#include "worker/CrashPlan.h"

#include "core/Errors.h"
#include "db/Database.h"
#include "db/DateValue.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <thread>

namespace {

constexpr int kLanes = 4;
constexpr int kTrialsPerLane = 100;
constexpr int kStartCards = 30;
// The kill comes at a random moment up to this long after the worker is
// ready: about two rounds of housekeeping and a session on these small files.
constexpr int kLongestDelayUs = 60000;

QString workerDayStored() { return db::daysToStored(db::toDays(crash_plan::kWorkerDay)); }

// What a card's edit writes: told by the worker, read back from the file.
struct EditedFields {
    double score = 0;
    double glass = 0;
    QString note;
    QString description;
    bool operator==(const EditedFields&) const = default;
};

// What a database holds, read with a connection of its own.
struct Contents {
    QHash<QString, double> stock;        // by code
    QHash<QString, int> copies;          // cards per code
    QHash<QString, EditedFields> edited; // by code
    QHash<QString, double> movedSince;   // journal rows of the worker's day, by code
    QMap<qint64, QString> oldRows;       // journal rows from before the worker's day: ID, date
    qint64 workerRows = 0;
    double scores = 0; // the edits, counted in the first score
    int cards = 0;
    QString error;
};

Contents readContents(const QString& path)
{
    Contents c;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        c.error = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_close(h);
        return c;
    }
    auto each = [&](const char* sql, const QString& bound, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
            c.error = QString::fromUtf8(sqlite3_errmsg(h));
            return;
        }
        const QByteArray utf8 = bound.toUtf8();
        if (!bound.isNull())
            sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            row(st);
        if (rc != SQLITE_DONE)
            c.error = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
    };
    auto text = [](sqlite3_stmt* st, int col) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
    };
    each(R"(SELECT "Codice", "Quantita", "Punti1", "Prezzo_Bic", "Note", "Descrizione" FROM "Schede")", {},
         [&](sqlite3_stmt* st) {
             const QString code = text(st, 0);
             c.stock[code] = sqlite3_column_double(st, 1);
             ++c.copies[code];
             c.scores += sqlite3_column_double(st, 2);
             c.edited[code] = {sqlite3_column_double(st, 2), sqlite3_column_double(st, 3), text(st, 4), text(st, 5)};
             ++c.cards;
         });
    each(R"(SELECT "Codice", sum("Quantita"), count(*) FROM "Giornale" WHERE "Data" >= ? GROUP BY "Codice")",
         workerDayStored(), [&](sqlite3_stmt* st) {
             c.movedSince[text(st, 0)] = sqlite3_column_double(st, 1);
             c.workerRows += sqlite3_column_int64(st, 2);
         });
    each(R"(SELECT "ID", "Data" FROM "Giornale" WHERE "Data" < ?)", workerDayStored(),
         [&](sqlite3_stmt* st) { c.oldRows.insert(sqlite3_column_int64(st, 0), text(st, 1).left(10)); });
    sqlite3_close(h);
    return c;
}

// The steps a worker told before it was killed: each with its fields, and
// whether it was told as stored.
struct ToldStep {
    char letter;
    QStringList fields;
    bool stored = false;
};

QList<ToldStep> toldSteps(const QByteArray& output)
{
    QList<ToldStep> steps;
    const QList<QByteArray> lines = output.split('\n');
    // The last piece is a line cut short by the kill, or empty.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.isEmpty())
            continue;
        if (line.size() == 1 && line[0] >= 'a' && line[0] <= 'z') {
            if (!steps.isEmpty() && steps.last().letter == line[0] - 'a' + 'A')
                steps.last().stored = true;
            continue;
        }
        QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        const char letter = line[0];
        fields.removeFirst();
        steps.append({letter, fields});
    }
    return steps;
}

// One data directory with a worker after another killed on it, the state the
// last kill left being where the next worker starts.
class Lane {
public:
    Lane(int number, quint32 seed, bool emptyCellar) : m_number(number), m_random(seed)
    {
        for (int i = 1; i <= (emptyCellar ? 0 : kStartCards); ++i) {
            const QString code = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
            // A few cards start with an empty stock, which counts as 0.
            const QVariant stock = i % 10 == 0 ? QVariant() : QVariant(double(m_random() % 40));
            addCard(m_dir, {{"Codice", code}, {"Descrizione", "Wine " + code}, {"Quantita", stock}, {"Punti1", 0.0}});
            m_start[code] = stock.toDouble();
        }
        addOldRows();
        m_last = readContents(m_dir.databasePath());
    }

    void run()
    {
        for (int trial = 0; trial < kTrialsPerLane; ++trial)
            runTrial(m_number * 1000 + trial);
    }

    QStringList violations;
    QHash<char, int> struck; // the step each kill came in
    int trials = 0;
    int unfinishedWrites = 0; // kills that left a journal to roll back

private:
    void violation(int trial, const QString& what)
    {
        violations << QStringLiteral("trial %1: %2").arg(trial).arg(what);
    }

    void addOldRows()
    {
        // Journal rows from before the start, for the purges to delete.
        const int days = 365 * (crash_plan::kLastOldYear - crash_plan::kFirstOldYear + 1);
        m_dir.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                           "INSERT INTO \"Giornale\" (\"Causale\", \"Data\", \"Codice\", \"Quantita\") "
                           "SELECT 'C', date(?, '+' || (? * i % ?) || ' days'), printf('C%02d', 1 + i % 30), 1 FROM n"),
            {QDate(crash_plan::kFirstOldYear, 1, 1).toString(Qt::ISODate), int(m_random() % 1000) * 2 + 1, days});
    }

    double startStock(const QString& code) const { return m_start.value(code, 0.0); }

    // What holds in every state the worker can leave: each card once, and its
    // stock its starting stock plus the movements recorded since.
    void checkCards(int trial, const QString& file, const Contents& c)
    {
        if (!c.error.isEmpty()) {
            violation(trial, QStringLiteral("%1 cannot be read: %2").arg(file, c.error));
            return;
        }
        for (auto it = m_start.cbegin(); it != m_start.cend(); ++it)
            if (!c.copies.contains(it.key()))
                violation(trial, QStringLiteral("%1 lost the card %2").arg(file, it.key()));
        for (auto it = c.copies.cbegin(); it != c.copies.cend(); ++it)
            if (it.value() != 1)
                violation(trial, QStringLiteral("%1 holds %2 cards %3").arg(file).arg(it.value()).arg(it.key()));
        for (auto it = c.stock.cbegin(); it != c.stock.cend(); ++it) {
            if (!m_start.contains(it.key()) && !it.key().startsWith(QLatin1Char(crash_plan::kNewCardPrefix)))
                violation(trial, QStringLiteral("%1 holds a card %2 nobody made").arg(file, it.key()));
            const double expected = startStock(it.key()) + c.movedSince.value(it.key());
            if (std::abs(it.value() - expected) > 1e-6)
                violation(trial, QStringLiteral("%1: card %2 has a stock of %3, its start and movements make %4")
                                     .arg(file, it.key())
                                     .arg(it.value())
                                     .arg(expected));
        }
        for (auto it = c.movedSince.cbegin(); it != c.movedSince.cend(); ++it)
            if (!c.stock.contains(it.key()))
                violation(trial, QStringLiteral("%1: movements of %2, which has no card").arg(file, it.key()));
    }

    // The steps told as stored are there; at most the one in hand besides.
    void checkCount(int trial, const char* what, double before, double after, qsizetype stored)
    {
        const double added = after - before;
        if (added < double(stored) || added > double(stored) + 1)
            violation(trial, QStringLiteral("%1 stored by the worker: %2, found in the database: %3")
                                 .arg(QLatin1String(what))
                                 .arg(stored)
                                 .arg(added));
    }

    // What each step told wrote is there as told: every field of the last
    // edit of a card (or of the one in hand), each new card, and the journal
    // as the purges leave it.
    void checkEffects(int trial, const QList<ToldStep>& steps, const Contents& now)
    {
        QHash<QString, EditedFields> lastEdit, inHand;
        QString purgedTo, purgingTo; // ISO dates, which sort as dates
        for (const ToldStep& s : steps) {
            if (s.letter == crash_plan::step::Edit && s.fields.size() == 5) {
                const EditedFields fields{s.fields[1].toDouble(), s.fields[2].toDouble(), s.fields[3], s.fields[4]};
                (s.stored ? lastEdit : inHand)[s.fields[0]] = fields;
                if (s.stored)
                    inHand.remove(s.fields[0]);
            } else if (s.letter == crash_plan::step::NewCard && s.fields.size() == 2 && s.stored) {
                if (now.edited.value(s.fields[0]).description.isEmpty())
                    violation(trial, QStringLiteral("the new card %1 was told stored and is missing").arg(s.fields[0]));
            } else if (s.letter == crash_plan::step::Purge && s.fields.size() == 1) {
                (s.stored ? purgedTo : purgingTo) = std::max(s.stored ? purgedTo : purgingTo, s.fields[0]);
            }
        }
        for (auto it = lastEdit.cbegin(); it != lastEdit.cend(); ++it) {
            const EditedFields found = now.edited.value(it.key());
            if (!(found == it.value()) && !(inHand.contains(it.key()) && found == inHand.value(it.key())))
                violation(trial, QStringLiteral("card %1 does not hold its last edit: %2 / %3 / \"%4\" / \"%5\"")
                                     .arg(it.key())
                                     .arg(found.score)
                                     .arg(found.glass)
                                     .arg(found.note, found.description));
        }
        auto keptAfter = [this](const QString& day) {
            QList<qint64> kept;
            for (auto it = m_last.oldRows.cbegin(); it != m_last.oldRows.cend(); ++it)
                if (day.isEmpty() || it.value() > day)
                    kept << it.key();
            return kept;
        };
        const QList<qint64> found = now.oldRows.keys();
        if (found != keptAfter(purgedTo) && found != keptAfter(std::max(purgedTo, purgingTo)))
            violation(trial,
                      QStringLiteral("the old journal holds %1 rows; purged up to %2 (%3 in hand) it would hold %4")
                          .arg(found.size())
                          .arg(purgedTo.isEmpty() ? QStringLiteral("nothing") : purgedTo, purgingTo)
                          .arg(keptAfter(purgedTo).size()));
    }

    void runTrial(int trial)
    {
        ++trials;
        const quint32 workerSeed = m_random();
        const QString database = m_dir.databasePath();
        const QString backup = m_dir.file(QStringLiteral("enocell_backup.mdb"));
        WorkerProcess worker({QStringLiteral("crash"), m_dir.dataDir(), QString::number(workerSeed)},
                             m_dir.file(QStringLiteral("worker.err")));
        if (!worker.waitFor(crash_plan::step::Ready)) {
            worker.kill();
            violation(trial, QStringLiteral("the worker did not start: ") + worker.errorText());
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(m_random() % kLongestDelayUs));
        if (!worker.kill())
            violation(trial, QStringLiteral("the worker ended by itself: ") + worker.errorText());
        const QList<ToldStep> steps = toldSteps(worker.output());
        char at = crash_plan::step::Ready;
        for (const ToldStep& s : steps)
            at = s.letter;
        ++struck[at];

        if (!QFileInfo(database).isFile()) {
            violation(trial, QStringLiteral("enocell.mdb is missing"));
            return;
        }
        // Checked on a copy of the file with the journal of a write the kill
        // cut short, if any: the next worker meets the files as the kill left
        // them, and its own open or check must roll that write back.
        const QString copy = m_scratch.filePath(QStringLiteral("enocell.mdb"));
        const QString journal = database + QStringLiteral("-journal");
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-journal"));
        if (!QFile::copy(database, copy)
            || (QFileInfo::exists(journal) && !QFile::copy(journal, copy + QStringLiteral("-journal")))) {
            violation(trial, QStringLiteral("the files cannot be copied for the check"));
            return;
        }
        unfinishedWrites += QFileInfo::exists(journal) ? 1 : 0;
        try {
            db::Database::checkIntegrity(copy);
        } catch (const AppError& e) {
            violation(trial, e.message());
            return;
        }
        auto storedOf = [&](char letter) {
            return std::count_if(steps.cbegin(), steps.cend(),
                                 [&](const ToldStep& s) { return s.letter == letter && s.stored; });
        };
        const Contents now = readContents(copy);
        checkCards(trial, QStringLiteral("enocell.mdb"), now);
        checkCount(trial, "movements", double(m_last.workerRows), double(now.workerRows),
                   storedOf(crash_plan::step::Movement));
        checkCount(trial, "card edits", m_last.scores, now.scores, storedOf(crash_plan::step::Edit));
        checkCount(trial, "new cards", m_last.cards, now.cards, storedOf(crash_plan::step::NewCard));
        checkEffects(trial, steps, now);
        m_last = now;

        if (QFileInfo::exists(backup)) {
            try {
                db::Database::checkIntegrity(backup);
                checkCards(trial, QStringLiteral("enocell_backup.mdb"), readContents(backup));
            } catch (const AppError& e) {
                violation(trial, e.message());
            }
        }

        // Half the time the user deletes the lock file the kill left behind,
        // so the next start runs its housekeeping at once; otherwise the next
        // worker skips it until its first clean close has removed the file.
        if (m_random() % 2)
            QFile::remove(db::Database::lockFileFor(database));
        if (now.oldRows.size() < 50) {
            try {
                addOldRows();
            } catch (const std::exception& e) {
                violation(trial, QStringLiteral("old rows cannot be added: ") + QString::fromUtf8(e.what()));
            }
            m_last = readContents(database);
        }
    }

    int m_number;
    std::mt19937 m_random;
    TempDataDir m_dir;
    QTemporaryDir m_scratch;
    QHash<QString, double> m_start;
    Contents m_last;
};

QString stepName(char letter)
{
    switch (letter) {
    case crash_plan::step::Ready: return QStringLiteral("start");
    case crash_plan::step::Check: return QStringLiteral("integrity check");
    case crash_plan::step::Backup: return QStringLiteral("backup copy");
    case crash_plan::step::Compact: return QStringLiteral("compaction");
    case crash_plan::step::Open: return QStringLiteral("opening");
    case crash_plan::step::Movement: return QStringLiteral("movement");
    case crash_plan::step::Edit: return QStringLiteral("card edit");
    case crash_plan::step::NewCard: return QStringLiteral("new card");
    case crash_plan::step::Purge: return QStringLiteral("purge");
    case crash_plan::step::Close: return QStringLiteral("closing");
    default: return QString(QLatin1Char(letter));
    }
}

}

// A worker process doing what the program does to its files (housekeeping,
// movements, card edits, new cards, purges) is killed at random moments; after
// every kill the files must be whole and consistent and hold every step the
// worker had stored.
class CrashSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void killedAtRandomMomentsLosesNothing()
    {
        QElapsedTimer clock;
        clock.start();
        // The kill delays and the workers' choices all come from this seed;
        // the same seed replays the trials (the kills falling as near the
        // same steps as the machine's speed allows).
        const quint32 seed = trialSeed("ENOCELL_CRASH_SEED", 424242);
        qInfo("crash trials: seed %u (ENOCELL_CRASH_SEED=%u replays them)", seed, seed);
        std::vector<std::unique_ptr<Lane>> lanes;
        // The first lane starts on an empty cellar.
        for (int i = 0; i < kLanes; ++i)
            lanes.push_back(std::make_unique<Lane>(i, seed * 31 + quint32(i), i == 0));
        {
            std::vector<std::jthread> threads;
            for (auto& lane : lanes)
                threads.emplace_back([&lane] { lane->run(); });
        }
        int trials = 0, unfinishedWrites = 0;
        QHash<char, int> struck;
        QStringList violations;
        for (const auto& lane : lanes) {
            trials += lane->trials;
            unfinishedWrites += lane->unfinishedWrites;
            for (auto it = lane->struck.cbegin(); it != lane->struck.cend(); ++it)
                struck[it.key()] += it.value();
            violations += lane->violations;
        }
        QStringList where;
        for (char letter : QByteArrayLiteral("RIBKOMENPX"))
            if (struck.value(letter))
                where << QStringLiteral("%1 %2").arg(stepName(letter)).arg(struck.value(letter));
        qInfo("%d crash trials in %.1f s, killed during: %s; %d left a write to roll back", trials,
              clock.elapsed() / 1000.0, qPrintable(where.join(", ")), unfinishedWrites);
        QVERIFY2(violations.isEmpty(),
                 qPrintable(QStringLiteral("seed %1:\n").arg(seed) + violations.mid(0, 20).join('\n')));
        QCOMPARE(trials, kLanes * kTrialsPerLane);
    }
};

ENOCELL_TEST(CrashSafetyTest)
#include "CrashSafetyTest.moc"
