#pragma once
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

namespace db {
class Database;
}

// A data directory made from the shipped one in a temporary folder, removed
// when the test ends. The database holds the schema and catalogue rows and,
// with the demo cellar, the shipped demo rows. On the server, the cellar is a
// copy of that file in a new database of the tests' own server, named by the
// connection file that takes the file's place.
class TempDataDir {
public:
    explicit TempDataDir(bool withDemoCellar = false, bool onServer = false);
    ~TempDataDir(); // drops the server database it made
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString databasePath() const { return file(QStringLiteral("enocell.mdb")); }
    // "DataDir" as the program forms it: the folder followed by "/".
    QString dataDir() const { return m_dir.path() + QLatin1Char('/'); }
    bool onServer() const;
    QString connection() const; // libpq's keywords; empty on the file

    // Run statements on the cellar, whichever engine holds it, with a
    // connection of their own, as another terminal would. Mixed-case names
    // want quotes: the server folds unquoted ones to lower case.
    void exec(const QString& sql, const QVariantList& values = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    // exec, returning once `reader` has had the server's notice of the
    // change, so that its tables read it as they would another process's
    // commit to the file.
    void execSeenBy(db::Database& reader, const QString& sql, const QVariantList& values = {}) const;
    // scalar for a date or a yes/no column, read as the program reads them
    // (a day count, 0 for none; true or false) on either engine.
    double days(const QString& sql, const QVariantList& values = {}) const;
    bool yes(const QString& sql, const QVariantList& values = {}) const;
    // One terminal's connection to the cellar.
    std::unique_ptr<db::Database> open() const;

private:
    friend QString moveToServer(const TempDataDir& dir);
    // The connection file naming the server's cellar takes the embedded
    // file's place.
    void putServerInPlaceOfFile(const QString& connection) const;
    QTemporaryDir m_dir;
    mutable QString m_serverDatabase; // made for this directory alone
};

// Adds one card with the given columns (name → value) and returns its ID.
qint64 addCard(const TempDataDir& dir, const QVariantMap& values);
