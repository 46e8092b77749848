/*
 * Builds a data folder out of the shipped share folder, and reads the shipped catalogue without
 * writing a file. make() takes the full path: the loose files are copied first, then the database
 * is written from SQL scripts joined into one. Each new database passes through writeDatabase(),
 * which fills a temporary file and gives it the real name at the end. Failures leave as
 * exceptions, and files that already exist are not replaced.
 */
#include "data/DataDirectorySetup.h"

#include "core/Errors.h"
#include "core/FileNames.h"
#include "core/RegularFile.h"
#include "core/SafeWrite.h"
#include "data/PendingDataDirectory.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

QByteArray readShipped(const QString& path)
{
    QFile f;
    RegularFile::openOrThrow(f, path);
    return f.readAll();
}

AppError alreadyThere(const QString& path)
{
    return AppError(UserText("[ERR_GIA_ESISTENTE]", "%1 already exists; it is left as it is", {path}));
}

// Stops at the first statement that fails and throws with SQLite's own message; closing the handle
// is left to the caller.
void runScript(sqlite3* handle, const QByteArray& script, const QString& name)
{
    char* error = nullptr;
    if (sqlite3_exec(handle, script.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before the next line frees the memory SQLite allocated for it.
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw AppError(UserText("[ERR_CREAZIONE_DATABASE]", "The database %1 could not be made (%2)", {name, message}));
    }
}

}

DataDirectorySetup::DataDirectorySetup(QString shareDir) : m_share(std::move(shareDir)) {}

QString DataDirectorySetup::shippedDataDirectory()
{
    // The programs of a build (and its tests) sit in the build folder or one
    // folder below it and read the source tree's share/. An installed program
    // reads only what was installed with it, found from its own folder so the
    // prefix may move; were that missing, falling back to a source tree would
    // hide the fault and tie the program to a folder it may lose.
    const QString programDir = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    // Canonical paths make links compare equal. For a folder that does not exist the path is
    // empty, so a program whose build folder is gone takes the installed branch.
    const QString buildDir = QFileInfo(QStringLiteral(ENOCELL_BUILD_DIR)).canonicalFilePath();
    if (!buildDir.isEmpty() && (programDir == buildDir || QFileInfo(programDir).path() == buildDir))
        return QStringLiteral(ENOCELL_SHARE_DIR);
    return QDir::cleanPath(QDir(programDir).absoluteFilePath(QStringLiteral(ENOCELL_INSTALLED_SHARE)));
}

void DataDirectorySetup::createDatabase(const QString& path, bool withDemoCellar) const
{
    // The order counts: the schema makes the tables that the later scripts fill. Joined, they run
    // as one transaction.
    QByteArray script = readShipped(m_share + QStringLiteral("/db/schema.sql"))
                        + readShipped(m_share + QStringLiteral("/db/catalogue.sql"));
    if (withDemoCellar)
        script += readShipped(m_share + QStringLiteral("/db/demo.sql"));
    writeDatabase(path, script);
}

void DataDirectorySetup::createEmptyDatabase(const QString& path) const
{
    writeDatabase(path, readShipped(m_share + QStringLiteral("/db/schema.sql")));
}

// Runs the script on a temporary file beside the rules of CreateOnly, so a failure midway leaves
// no half-made database under the real name.
void DataDirectorySetup::writeDatabase(const QString& path, const QByteArray& script) const
{
    if (QFileInfo::exists(path))
        throw alreadyThere(path);
    SafeWrite out(path, SafeWrite::Mode::CreateOnly, QFileInfo(path).fileName() + QStringLiteral(".new"));
    sqlite3* handle = nullptr;
    try {
        // SQLite usually hands back a handle even when opening fails, so the catch below closes it
        // in that case too.
        if (sqlite3_open_v2(QFile::encodeName(out.temporaryPath()).constData(), &handle,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK)
            throw cannotCreateFile(path);
        // One transaction for the whole script, which therefore must hold no BEGIN of its own:
        // SQLite does not nest them.
        runScript(handle, "BEGIN;\n" + script + "\nCOMMIT;\n", path);
        // Closed before the commit, so that SQLite has let go of the file when it gets its name.
        // The null keeps the catch from closing it a second time if the commit fails; closing null
        // does nothing.
        sqlite3_close(handle);
        handle = nullptr;
        // Only a complete database gets the real name.
        if (!out.commit())
            throw cannotCreateFile(path);
    } catch (...) {
        sqlite3_close(handle);
        throw;
    }
}

QByteArray DataDirectorySetup::shippedFile(const QString& relativePath) const
{
    return readShipped(m_share + QLatin1Char('/') + relativePath);
}

// The four folders are flattened into the one target, by file name alone. Were two of them to hold
// the same name, the first copied would stay. Subfolders are not entered.
void DataDirectorySetup::copyShippedFiles(const QString& dir) const
{
    const QDir target(dir);
    for (const QString& folder :
         {QStringLiteral("lang"), QStringLiteral("templates"), QStringLiteral("manual"), QStringLiteral("pictures")}) {
        const QDir source(m_share + QLatin1Char('/') + folder);
        for (const QFileInfo& file : source.entryInfoList(QDir::Files)) {
            const QString destination = target.filePath(file.fileName());
            // The name is looked up regardless of case first, so a file the user has under another
            // spelling is not joined by a second one.
            if (!QFileInfo::exists(FileNames::resolveCase(destination))
                && !copyCreating(file.absoluteFilePath(), destination))
                throw cannotCreateFile(destination);
        }
    }
    if (!QFileInfo(FileNames::resolveCase(target.filePath(QStringLiteral("archivi")))).isDir()
        && !target.mkpath(QStringLiteral("archivi")))
        throw cannotCreateFolder(target.filePath(QStringLiteral("archivi")));
}

// Lets SQLite run the shipped scripts in memory and queries the result, so the rows are the same
// ones a new database gets.
DataDirectorySetup::Catalogue DataDirectorySetup::shippedCatalogue() const
{
    const QByteArray script = readShipped(m_share + QStringLiteral("/db/schema.sql"))
                              + readShipped(m_share + QStringLiteral("/db/catalogue.sql"));
    sqlite3* handle = nullptr;
    if (sqlite3_open(":memory:", &handle) != SQLITE_OK) {
        sqlite3_close(handle);
        throw AppError(UserText("[ERR_CATALOGO_FORNITO]", "Not enough memory to read the shipped catalogue"));
    }
    Catalogue catalogue;
    try {
        runScript(handle, script, m_share + QStringLiteral("/db/catalogue.sql"));
        // The columns are read by position, and the appended values follow the order of Printout's
        // members, where the number comes last: column 1 therefore fills the fifth place. A change
        // to either list must be matched in the other.
        db::Statement printouts(handle, QStringLiteral("SELECT \"Stampa\", \"Ordine\", \"Tracciato\", \"Ordinamento\", "
                                                       "\"Selezione\" FROM \"Stampe\" ORDER BY \"Ordine\", \"ID\""));
        while (printouts.step())
            catalogue.printouts.append({printouts.text(0), printouts.text(2), printouts.text(3), printouts.text(4),
                                        int(printouts.integer(1))});
        db::Statement orders(handle,
                             QStringLiteral("SELECT \"ID\", \"Indice\", \"Ordine\" FROM \"Indici\" ORDER BY \"ID\""));
        while (orders.step())
            catalogue.sortOrders.append({orders.integer(0), orders.text(1), orders.text(2)});
    } catch (...) {
        // Both statements belong to the try block and are gone by now; sqlite3_close refuses a
        // handle that still has open statements.
        sqlite3_close(handle);
        throw;
    }
    sqlite3_close(handle);
    return catalogue;
}

void DataDirectorySetup::make(const QString& dir, bool withDemoCellar) const
{
    PendingDataDirectory target(dir);
    const QString database = target.filePath(QStringLiteral("enocell.mdb"));
    // Checked before anything is copied, so a folder that already has its database gets no new
    // files from here.
    if (QFileInfo::exists(database))
        throw alreadyThere(database);
    // The database last: without it the folder is no cellar yet, and the next
    // try completes what a kill left.
    copyShippedFiles(target.path());
    createDatabase(database, withDemoCellar);
    // Reached only when the files and the database are all in place; an exception above skips it.
    target.finish();
}
