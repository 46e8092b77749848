#include "TempDataDir.h"

#include "data/DataDirectorySetup.h"
#include "db/Database.h"
#include "db/PgEngine.h"
#include "db/SqliteEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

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
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the test database");
        sqlite3_busy_timeout(handle, 5000);
        file = std::make_unique<db::SqliteEngine>(handle);
    }
    ~Connection()
    {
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

}

TempDataDir::TempDataDir(bool withDemoCellar) { DataDirectorySetup().make(m_dir.path(), withDemoCellar); }

void TempDataDir::exec(const QString& sql, const QVariantList& values) const
{
    Connection c(databasePath());
    const auto st = c.prepare(sql, values);
    while (st->step()) {
    }
}

QVariant TempDataDir::scalar(const QString& sql, const QVariantList& values) const
{
    Connection c(databasePath());
    const auto st = c.prepare(sql, values);
    return st->step() ? st->value(0) : QVariant();
}

qint64 addCard(const TempDataDir& dir, const QVariantMap& values)
{
    QStringList names, marks;
    QVariantList bound;
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        bound << it.value();
    }
    dir.exec(QStringLiteral("INSERT INTO \"Schede\" (%1) VALUES (%2)").arg(names.join(','), marks.join(',')), bound);
    return dir.scalar(QStringLiteral("SELECT max(\"ID\") FROM \"Schede\"")).toLongLong();
}
