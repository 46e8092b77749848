#pragma once
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

namespace db {
class Database;
}

// A data directory made from the shipped one in a temporary folder, removed
// when the test ends. The database holds the schema and catalogue rows and,
// with the demo cellar, the shipped demo rows.
class TempDataDir {
public:
    explicit TempDataDir(bool withDemoCellar = false);
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString databasePath() const { return file(QStringLiteral("enocell.mdb")); }
    // "DataDir" as the program forms it: the folder followed by "/".
    QString dataDir() const { return m_dir.path() + QLatin1Char('/'); }

    // Runs statements on the database with a connection of its own.
    void exec(const QString& sql, const QVariantList& values = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;

private:
    QTemporaryDir m_dir;
};

// Adds one card with the given columns (name → value) and returns its ID.
qint64 addCard(const TempDataDir& dir, const QVariantMap& values);
