#pragma once
#include "TempDataDir.h"

#include "db/Database.h"

#include <QTest>
#include <functional>
#include <memory>

// A data directory whose cellar is on one engine: the shipped embedded file,
// or a copy of it in a new database of the tests' own server, named by the
// connection file that takes the embedded file's place. `seed` fills the
// embedded file first, so that both engines start from the same rows.
class EngineCellar {
public:
    explicit EngineCellar(bool onServer, bool withDemoCellar = false,
                          const std::function<void(const TempDataDir&)>& seed = {});
    bool onServer() const { return m_dir.onServer(); }
    QString connection() const { return m_dir.connection(); }
    const TempDataDir& dir() const { return m_dir; }
    // One terminal's connection to the cellar.
    std::unique_ptr<db::Database> open() const { return m_dir.open(); }

private:
    TempDataDir m_dir;
};

// Copies the data directory's embedded cellar into a new database of the
// tests' own server and puts the connection file in its place; returns the
// connection.
QString moveToServer(const TempDataDir& dir);
// A new database `database` of the tests' own server holding a copy of the
// embedded cellar at `databasePath`; returns its connection.
QString copyFileToNewServerDatabase(const QString& databasePath, const QString& database);

QByteArray shippedFile(const QString& relativePath);

// Waits on the server connection for another terminal's notice; returns at
// once on the embedded engine, whose stamp reads the file's own counter.
void awaitOthersNotice(db::Database& database);
// The notices of other terminals' changes the connection has had so far,
// and a wait until it has had one more than `seen`: taken before a change,
// so that a notice that came early is not waited for again.
quint64 othersNotices(db::Database& database);
void awaitOthersNotice(db::Database& database, quint64 seen);

// The two engines as data rows, for a case that runs once on each.
inline void addEngineRows()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
}
