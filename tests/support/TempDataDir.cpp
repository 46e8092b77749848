/*
 * Builds a throwaway data directory and runs SQL on its cellar through whichever engine holds it.
 * The connection file on disk is the only switch: it is looked for anew on each use, so a
 * directory moved to the server after construction is followed at once. Each statement call opens
 * a connection of its own and closes it on return. Server cellars are copied from a model database
 * made once per run and kind, and the destructor drops the copy.
 */
#include "TempDataDir.h"
#include "EngineCellar.h"
#include "PgCluster.h"

#include "data/DataDirectorySetup.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/PgEngine.h"
#include "db/SqliteEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// The data directory's cellar on whichever engine holds it: the embedded
// file, or the server its connection file names.
struct Connection {
    explicit Connection(const QString& path)
    {
        const QString serverFile = db::Database::serverFileFor(path);
        if (QFileInfo::exists(serverFile)) {
            server = std::make_unique<db::PgEngine>(db::Database::readServerFile(serverFile));
            return;
        }
        // Without the create flag a missing file is an error here, not a new empty database.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the test database");
        // Waits up to five seconds for a lock another connection holds, instead of failing at
        // once.
        sqlite3_busy_timeout(handle, 5000);
        file = std::make_unique<db::SqliteEngine>(handle);
    }
    ~Connection()
    {
        // The engine works on the handle, so it goes before the handle is closed. On the server
        // the handle is still null, which sqlite3_close takes as nothing to do.
        file.reset();
        sqlite3_close(handle);
    }
    db::Engine& engine() const { return server ? static_cast<db::Engine&>(*server) : *file; }
    std::unique_ptr<db::EngineStatement> prepare(const QString& sql, const QVariantList& values) const
    {
        auto st = engine().prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            st->bind(i + 1, values.at(i));
        return st;
    }

    sqlite3* handle = nullptr;
    std::unique_ptr<db::SqliteEngine> file;
    std::unique_ptr<db::PgEngine> server;
};

// The shipped data directory's cellar copied to the server once per run and
// kind; each cellar after the first is a copy of that database, which the
// server makes in a fraction of the time the copy takes.
QString newServerCellar(const QString& databasePath, bool withDemoCellar, QString* name)
{
    // The process id and the running count keep the names apart: process 812 makes
    // cellar812_model, then cellar812_copy1 and cellar812_copy2.
    static const QString kModels[2] = {QStringLiteral("cellar%1_model").arg(getpid()),
                                       QStringLiteral("cellar%1_demo_model").arg(getpid())};
    static bool made[2] = {false, false};
    static int copies = 0;
    const int kind = withDemoCellar ? 1 : 0;
    PgCluster& cluster = PgCluster::shared();
    if (!made[kind]) {
        copyFileToNewServerDatabase(databasePath, kModels[kind]);
        // Set only once the copy has returned, so that a copy that throws is not taken for a
        // finished model.
        made[kind] = true;
    }
    *name = QStringLiteral("cellar%1_copy%2").arg(getpid()).arg(++copies);
    return cluster.copyDatabase(kModels[kind], *name);
}

}

TempDataDir::TempDataDir(bool withDemoCellar, bool onServer)
{
    DataDirectorySetup().make(m_dir.path(), withDemoCellar);
    if (!onServer)
        return;
    // Runs before a test can seed the file, so the model taken from the first directory of a kind
    // holds the shipped rows alone.
    putServerInPlaceOfFile(newServerCellar(databasePath(), withDemoCellar, &m_serverDatabase));
}

void TempDataDir::putServerInPlaceOfFile(const QString& connection) const
{
    QFile file(db::Database::serverFileFor(databasePath()));
    if (!file.open(QIODevice::WriteOnly) || file.write(connection.toUtf8() + '\n') < 0)
        throw std::runtime_error("cannot write the connection file");
    file.close();
    // The embedded file goes last: when the connection file cannot be opened, the throw above
    // leaves the cellar where it was.
    QFile::remove(databasePath());
}

TempDataDir::~TempDataDir()
{
    // Many cellars a run: each goes with its test, so that the server's
    // folder stays small.
    if (m_serverDatabase.isEmpty())
        return;
    // An exception leaving a destructor would end the whole test program.
    try {
        PgCluster::shared().dropDatabase(m_serverDatabase);
    } catch (const std::exception&) {
        // the cluster's folder goes at the end of the run anyway
    }
}

bool TempDataDir::onServer() const { return QFileInfo::exists(db::Database::serverFileFor(databasePath())); }

QString TempDataDir::connection() const
{
    return onServer() ? db::Database::readServerFile(db::Database::serverFileFor(databasePath())) : QString();
}

void TempDataDir::exec(const QString& sql, const QVariantList& values) const
{
    Connection c(databasePath());
    const auto st = c.prepare(sql, values);
    while (st->step()) {
    }
}

void TempDataDir::execSeenBy(db::Database& reader, const QString& sql, const QVariantList& values) const
{
    const quint64 seen = othersNotices(reader);
    exec(sql, values);
    awaitOthersNotice(reader, seen);
}

QVariant TempDataDir::scalar(const QString& sql, const QVariantList& values) const
{
    Connection c(databasePath());
    const auto st = c.prepare(sql, values);
    return st->step() ? st->value(0) : QVariant();
}

double TempDataDir::days(const QString& sql, const QVariantList& values) const
{
    return db::storedToDays(scalar(sql, values));
}

bool TempDataDir::yes(const QString& sql, const QVariantList& values) const
{
    Connection c(databasePath());
    const auto st = c.prepare(sql, values);
    return st->step() && st->integer(0) != 0;
}

std::unique_ptr<db::Database> TempDataDir::open() const
{
    auto database = std::make_unique<db::Database>();
    database->setFileName(databasePath());
    database->open();
    return database;
}

qint64 addCard(const TempDataDir& dir, const QVariantMap& values)
{
    QStringList names, marks;
    QVariantList bound;
    // The three lists grow together, so the nth name, mark and value belong to one column:
    // Descrizione and Prezzo_Acq give ("Descrizione","Prezzo_Acq") VALUES (?,?).
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        bound << it.value();
    }
    dir.exec(QStringLiteral("INSERT INTO \"Schede\" (%1) VALUES (%2)").arg(names.join(','), marks.join(',')), bound);
    // The ID is read back on a second connection as the highest in the table, which is the new
    // card's as long as nobody else adds cards meanwhile.
    return dir.scalar(QStringLiteral("SELECT max(\"ID\") FROM \"Schede\"")).toLongLong();
}
