#include "PowerCutDisk.h"
#include "TempDataDir.h"
#include "TestMain.h"
#include "TrialSeed.h"
#include "worker/CellarSession.h"
#include "worker/CrashPlan.h"

#include "core/Errors.h"
#include "data/CellarSchema.h"
#include "db/Database.h"
#include "shell/StartupHousekeeping.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <random>
#include <sqlite3.h>

namespace {

constexpr int kStartCards = 30;
// Cuts a run makes at least; ENOCELL_POWER_CUTS asks for more.
constexpr int kShortRunCuts = 240;

// Everything a user stored, read in a fixed order, as one digest.
QByteArray contentsDigest(sqlite3* handle)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char* sql : {R"(SELECT * FROM "Configurazione")", R"(SELECT * FROM "Schede" ORDER BY "ID")",
                            R"(SELECT * FROM "Giornale" ORDER BY "ID")"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) != SQLITE_OK)
            throw AppError(QString::fromUtf8(sqlite3_errmsg(handle)));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* text = sqlite3_column_text(st, i);
                hash.addData(text ? QByteArrayView(reinterpret_cast<const char*>(text)) : QByteArrayView("\x01null"));
                hash.addData("\x1f");
            }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw AppError(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    return hash.result();
}

QByteArray fileDigest(const QString& path)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        throw AppError(QStringLiteral("%1 cannot be opened").arg(path));
    }
    try {
        const QByteArray digest = contentsDigest(h);
        sqlite3_close(h);
        return digest;
    } catch (...) {
        sqlite3_close(h);
        throw;
    }
}

const char* eventName(PowerCutDisk::Event e)
{
    switch (e) {
    case PowerCutDisk::Event::Create: return "a file made";
    case PowerCutDisk::Event::Write: return "a write";
    case PowerCutDisk::Event::Truncate: return "a truncation";
    case PowerCutDisk::Event::Sync: return "a sync";
    case PowerCutDisk::Event::Rename: return "a rename";
    case PowerCutDisk::Event::Remove: return "a removal";
    case PowerCutDisk::Event::SyncFolder: return "a folder sync";
    }
    return "?";
}

QString stepName(char letter)
{
    switch (letter) {
    case crash_plan::step::Open: return QStringLiteral("opening");
    case crash_plan::step::Movement: return QStringLiteral("movement");
    case crash_plan::step::Edit: return QStringLiteral("card edit");
    case crash_plan::step::NewCard: return QStringLiteral("new card");
    case crash_plan::step::Purge: return QStringLiteral("purge");
    default: return QString(QLatin1Char(letter));
    }
}

// One run: the program's start and sessions of work on one cellar, over the
// recording disk; at chosen moments the files a power cut would leave are
// taken, and once the step under way is over each is started on as the next
// start would meet it.
class PowerCutRun {
public:
    PowerCutRun(quint32 seed, int wantedCuts) : m_random(seed), m_seed(seed), m_wanted(wantedCuts) {}

    void run()
    {
        TempDataDir dir;
        for (int i = 1; i <= kStartCards; ++i)
            addCard(dir, {{"Codice", QStringLiteral("C%1").arg(i)},
                          {"Descrizione", QStringLiteral("Wine %1").arg(i)},
                          {"Quantita", double(i % 7)},
                          {"Punti1", 0.0}});
        dir.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                "INSERT INTO \"Giornale\" (\"Causale\", \"Data\", \"Codice\", \"Quantita\") "
                                "SELECT 'C', date(?, '+' || (i * 11) || ' days'), 'C' || (1 + i % 30), 1 FROM n"),
                 {QDate(crash_plan::kFirstOldYear, 1, 1).toString(Qt::ISODate)});
        QVERIFY(QFile::copy(dir.databasePath(), dir.file("enocell_backup.mdb")));
        m_states << fileDigest(dir.databasePath());
        m_backups.insert(m_states.last());

        PowerCutDisk disk(dir.path());
        m_disk = &disk;
        disk.beforeEvent = [this](PowerCutDisk::Event e) { maybeCut(e); };
        int added = 0;
        while (cuts < m_wanted) {
            m_step = QStringLiteral("housekeeping");
            m_backups.insert(m_states.last());
            try {
                housekeeping::run(dir.dataDir(), [this](StartStep s) {
                    static const char* names[] = {"check", "backup copy", "compaction", "opening"};
                    m_step = QLatin1String(names[int(s)]);
                });
            } catch (const AppError& e) {
                violation(QStringLiteral("the start failed: ") + e.message());
                return;
            }
            stepDone(m_states.last());
            CellarSession session(dir.dataDir(), m_random, QStringLiteral("N%1").arg(m_seed), added,
                                  [&](const QByteArray& line) {
                                      if (line.size() == 1 && line[0] >= 'a' && line[0] <= 'z')
                                          stepDone(contentsDigest(session.database().handle()));
                                      else
                                          m_step = stepName(line[0]);
                                  });
            for (int steps = 1 + int(m_random() % 10); steps > 0; --steps)
                session.someStep();
        }
        stepDone(m_states.last());
        m_disk = nullptr;
    }

    int cuts = 0, torn = 0, scattered = 0, syncPoints = 0;
    QMap<QString, int> byStep; // cuts during each step
    QStringList violations;

private:
    struct PendingCut {
        QMap<QString, QByteArray> files;
        int state; // the last stored state when the power went
        QString where;
    };

    void violation(const QString& what) { violations << QStringLiteral("seed %1: %2").arg(m_seed).arg(what); }

    // At every sync point (just before each sync, and at the first event
    // after one) and at random moments between them.
    void maybeCut(PowerCutDisk::Event e)
    {
        const bool syncPoint = e == PowerCutDisk::Event::Sync || e == PowerCutDisk::Event::SyncFolder || m_afterSync
                               || e == PowerCutDisk::Event::Rename;
        m_afterSync = e == PowerCutDisk::Event::Sync || e == PowerCutDisk::Event::SyncFolder;
        if (cuts >= m_wanted || (!syncPoint && m_random() % 4 != 0))
            return;
        const auto cut = m_disk->hasUnsyncedWrite() ? PowerCutDisk::Cut(m_random() % 3) : PowerCutDisk::Cut::Clean;
        static const char* kinds[] = {"a clean", "a torn", "a scattered"};
        m_pending.push_back(
            {m_disk->filesAfterCut(cut, [this] { return m_random() % 2 == 0; }), int(m_states.size()) - 1,
             QStringLiteral("%1 cut before %2 during step %3").arg(kinds[int(cut)], eventName(e), m_step)});
        ++cuts;
        ++byStep[m_step];
        torn += cut == PowerCutDisk::Cut::Torn ? 1 : 0;
        scattered += cut == PowerCutDisk::Cut::Scattered ? 1 : 0;
        syncPoints += syncPoint ? 1 : 0;
    }

    void stepDone(const QByteArray& state)
    {
        m_states << state;
        // The recording stays on for the checks: their files lie elsewhere.
        const auto pending = std::move(m_pending);
        m_pending.clear();
        for (const PendingCut& cut : pending)
            check(cut);
    }

    void check(const PendingCut& cut)
    {
        QTemporaryDir after;
        for (auto it = cut.files.cbegin(); it != cut.files.cend(); ++it) {
            QFile f(after.filePath(it.key()));
            if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size()) {
                violation(QStringLiteral("%1: the files cannot be written out").arg(cut.where));
                return;
            }
        }
        const QString backup = after.filePath(QStringLiteral("enocell_backup.mdb"));
        // A backup holds a state the cellar had at a start, or, once the
        // next start has copied it, the state the cut left.
        QSet<QByteArray> backups = m_backups;
        auto soundBackup = [&](const char* when) {
            try {
                db::Database::checkIntegrity(backup, data::cellarTables());
                if (!backups.contains(fileDigest(backup)))
                    violation(QStringLiteral("%1: the backup %2 holds a state the cellar never had")
                                  .arg(cut.where, QLatin1String(when)));
            } catch (const AppError& e) {
                violation(
                    QStringLiteral("%1: no sound backup %2: %3").arg(cut.where, QLatin1String(when), e.message()));
            }
        };
        soundBackup("after the cut");
        // Half the time the lock file of the run the cut ended is left too.
        if (m_random() % 2)
            QFile(after.filePath(QStringLiteral("enocell.ldb"))).open(QIODevice::WriteOnly);
        const QString dataDir = after.path() + QLatin1Char('/');
        try {
            housekeeping::run(dataDir);
            db::Database database;
            database.setFileName(dataDir + QStringLiteral("enocell.mdb"));
            database.open();
            const QByteArray state = contentsDigest(database.handle());
            if (state != m_states.at(cut.state) && state != m_states.value(cut.state + 1))
                violation(QStringLiteral("%1: the cellar lost a stored step, or holds half of one").arg(cut.where));
            backups.insert(state);
        } catch (const AppError& e) {
            violation(QStringLiteral("%1: the next start fails: %2").arg(cut.where, e.message()));
        }
        soundBackup("after the next start");
    }

    std::mt19937 m_random;
    quint32 m_seed;
    int m_wanted;
    PowerCutDisk* m_disk = nullptr;
    bool m_afterSync = false;
    QString m_step;
    QList<QByteArray> m_states; // the cellar's contents after each stored step
    QSet<QByteArray> m_backups; // the states a backup may hold
    std::vector<PendingCut> m_pending;
};

}

// Power cuts lose what was written but not synced, unlike a kill, after which
// the system still writes out what the process wrote. Cut at every sync point
// and at random moments of the start's housekeeping and of movements, card
// edits, new cards and purges, the cellar keeps every step it stored and a
// sound backup is always there.
class PowerCutTest : public QObject {
    Q_OBJECT
private slots:
    void cutsLoseNothingStored()
    {
        const quint32 seed = trialSeed("ENOCELL_POWER_CUT_SEED", 271828);
        const int wanted = std::max(kShortRunCuts, qEnvironmentVariableIntValue("ENOCELL_POWER_CUTS"));
        QElapsedTimer clock;
        clock.start();
        PowerCutRun run(seed, wanted);
        run.run();
        QStringList during;
        for (auto it = run.byStep.cbegin(); it != run.byStep.cend(); ++it)
            during << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        qInfo("power cuts: seed %u (ENOCELL_POWER_CUT_SEED replays it), %d cuts (%d at sync points, %d torn, %d "
              "scattered; "
              "during %s) in %.1f s, %lld violations",
              seed, run.cuts, run.syncPoints, run.torn, run.scattered, qPrintable(during.join(", ")),
              clock.elapsed() / 1000.0, qlonglong(run.violations.size()));
        QVERIFY2(run.violations.isEmpty(), qPrintable(run.violations.mid(0, 15).join('\n')));
        QVERIFY(run.cuts >= wanted);
    }
};

ENOCELL_TEST(PowerCutTest)
#include "PowerCutTest.moc"
