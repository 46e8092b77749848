#pragma once
#include "core/UserText.h"
#include "data/DataDirectorySetup.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace db {
class Database;
}
namespace jet {
class Source;
}

// Carries a cellar kept by the Windows program in an Access "enocell.mdb" over
// to the program's own database: every table of the schema, every row, the IDs
// kept. The new file is written under a temporary name beside the target and
// takes its name only once every row is in and the integrity check passed; a
// failure leaves every file as it was and names the table and row.
class AccessImport {
public:
    struct Result {
        QVector<QPair<QString, qint64>> rowsPerTable; // in the schema's order
        QStringList ignored;     // tables and "Table.Column" of the old file the schema has no place for
        QString keptAs;          // where the Access file is now, after convertInPlace
        QList<UserText> notDone; // steps after the database was in place that failed, with the reason
    };
    // Rows written so far and in all; called every few rows and at the end.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    explicit AccessImport(Progress progress = {}, DataDirectorySetup setup = DataDirectorySetup());

    // What the conversion of a data directory leaves to the print catalogue:
    // its rows, in the new database's own transaction, so that they stand or
    // fall with it; the template files, once the database has its name and
    // before the shipped files the directory lacks are added.
    class CatalogueStep {
    public:
        virtual ~CatalogueStep() = default;
        virtual void convertRows(db::Database& database, const QString& dataDir) = 0;
        virtual void convertFiles(const QString& dataDir) = 0;
    };
    void setCatalogueStep(CatalogueStep* step) { m_catalogue = step; } // not owned

    // The file is an Access database, by its header, whatever its name.
    static bool isAccessFile(const QString& path);

    // Replaces the Access database at `path` by the converted one; the Access
    // file is kept unchanged beside it as "<name>_access.mdb", or the first
    // free "<name>_access_2.mdb", "<name>_access_3.mdb", ... Then the shipped
    // files the folder lacks are added; a failure there is told in notDone.
    // With a `target`, the converted database takes that name instead (the
    // program's own spelling of a name found in another case), and the Access
    // file is kept beside it, named after it.
    Result convertInPlace(const QString& path, const QString& target = {}) const;
    // Makes the data directory `dir` (created when missing, holding no
    // database yet) from the Access file `accessPath`, which stays untouched,
    // with the shipped language files, templates and manuals.
    Result makeDataDirectory(const QString& accessPath, const QString& dir) const;
    // Writes the new database `target`, which must not exist, from `source`.
    Result writeDatabase(jet::Source& source, const QString& target) const;

private:
    Result writeChecked(jet::Source& source, const QString& path, const QString& dataDir) const;

    Progress m_progress;
    DataDirectorySetup m_setup;
    CatalogueStep* m_catalogue = nullptr;
};
