/*
 * Converts an Access cellar into a new SQLite database that takes its final name only when
 * complete. The three entry points (writeDatabase, convertInPlace, makeDataDirectory) clear
 * leftovers, open a SafeWrite on a temporary name and hand that name to writeChecked. There
 * planTables first matches the whole schema against the old file, then RowCopier copies the tables
 * row by row through storedValue, inside one transaction. Errors travel as AppError, and the
 * caller commits the SafeWrite only after writeChecked returns. The order of lock, clearing,
 * writing, keeping the original and commit is what protects the old file.
 */
#include "data/AccessImport.h"
#include "data/SchemaUpgrade.h"

#include "core/Errors.h"
#include "core/SafeWrite.h"
#include "data/AccessFile.h"
#include "data/PendingDataDirectory.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/LockFile.h"
#include "db/Statement.h"
#include "db/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using db::FieldKind;
using jet::SourceColumn;
using jet::SourceTable;
using jet::ValueKind;

// The dates the old engine can hold: 1 January 100 to 31 December 9999.
constexpr double kFirstDay = -657434.0;
// An exclusive bound, because a date carries its time as a fraction: 2958465.75 is six in the
// evening of 31 December 9999 and must still pass.
constexpr double kDayAfterLast = 2958466.0;
constexpr qint64 kProgressStep = 100;

// Makes a name usable as an SQL identifier whatever it contains; a quote inside it is doubled, so
// a"b becomes "a""b".
QString quoted(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Where a file is written before it takes the name `target`.
QString convertingName(const QString& target)
{
    // Only the last suffix is dropped: "enocell.mdb" gives "enocell_converting.mdb". The result
    // has no folder, so callers add it. It depends on the target alone, which lets a later run
    // find what an interrupted one left.
    return QFileInfo(target).completeBaseName() + QStringLiteral("_converting.mdb");
}

// The files a conversion cut short leaves (the converted copy, the new
// database inside it and their journals, and its lock file) are ours to
// remove; called while the database's own lock is held, so no conversion
// of it is under way.
void clearWay(const QString& temp)
{
    const QString made = temp + QStringLiteral(".new");
    // exists() follows links and is false for a dangling one, hence the separate isSymLink() test;
    // such a link would still occupy the name.
    for (const QString& leftover : {temp, temp + QStringLiteral("-journal"), made, made + QStringLiteral("-journal"),
                                    db::Database::lockFileFor(temp)})
        if ((QFileInfo::exists(leftover) || QFileInfo(leftover).isSymLink()) && !QFile::remove(leftover))
            throw AppError(UserText("[ERR_ACCESS_TEMPORANEO]",
                                    "The temporary file %1 is in the way and cannot be removed", {leftover}));
}

// Tells by type alone, before any row is read, whether a column can be carried over. A fractional
// Number is refused for the integer kinds, since 2.5 would lose its fraction, while a whole number
// may go into a Float. Unsupported matches no case, so it is refused everywhere.
bool accepts(FieldKind target, ValueKind source)
{
    switch (target) {
    case FieldKind::Text: return source == ValueKind::Text;
    case FieldKind::Float: return source == ValueKind::Number || source == ValueKind::WholeNumber;
    case FieldKind::AutoNumber:
    case FieldKind::SmallInt:
    case FieldKind::Integer: return source == ValueKind::WholeNumber;
    case FieldKind::Boolean: return source == ValueKind::YesNo || source == ValueKind::WholeNumber;
    case FieldKind::DateTime: return source == ValueKind::Date;
    }
    return false;
}

// Wording for the mismatch message; keep its cases in step with accepts(), which decides when that
// message is given.
UserText needed(FieldKind target)
{
    switch (target) {
    case FieldKind::Text: return UserText("[ACCESS_TIPO_TESTO]", "text");
    case FieldKind::Float: return UserText("[ACCESS_TIPO_NUMERO]", "a number");
    case FieldKind::AutoNumber:
    case FieldKind::SmallInt:
    case FieldKind::Integer: return UserText("[ACCESS_TIPO_INTERO]", "a whole number");
    case FieldKind::Boolean: return UserText("[ACCESS_TIPO_SI_NO]", "yes/no");
    case FieldKind::DateTime: return UserText("[ACCESS_TIPO_DATA]", "a date");
    }
    return {};
}

// Items one after the other, as many as there are.
UserText listOf(const QList<UserText>& items, const char* pattern)
{
    // value(0) yields an empty text for an empty list instead of failing. With the pattern "%1,
    // %2" the items a, b, c grow from "a" to "a, b" to "a, b, c".
    UserText all = items.value(0);
    for (qsizetype i = 1; i < items.size(); ++i)
        all = UserText::joined(pattern, {all, items.at(i)});
    return all;
}

// The value as the new column stores it; throws the reason it cannot be.
QVariant storedValue(const db::ColumnInfo& column, const QVariant& value)
{
    // Null stays null for every kind, before any conversion could turn it into 0, false or an
    // empty text.
    if (value.isNull())
        return {};
    switch (column.kind) {
    case FieldKind::Text: {
        const QString text = value.toString();
        // A width of 0 or less means no limit; otherwise the text is cut, so 60 characters in a
        // column of width 50 keep the first 50.
        return column.width > 0 ? text.left(column.width) : text;
    }
    case FieldKind::Float: return value.toDouble();
    case FieldKind::SmallInt: {
        const qint64 n = value.toLongLong();
        // The column's range is checked here rather than narrowing the number: 40000 stops the
        // conversion with a message instead of being stored as something else.
        if (n < -32768 || n > 32767)
            throw AppError(UserText("[ERR_ACCESS_INTERO_GRANDE]", "%1 in %2 is too large for a 16-bit integer",
                                    {QString::number(n), column.name}));
        return n;
    }
    case FieldKind::AutoNumber:
    case FieldKind::Integer: return value.toLongLong();
    // accepts() lets whole numbers into a Boolean column, so the value may arrive as bool or as an
    // integer; any nonzero integer, -1 included, counts as true.
    case FieldKind::Boolean: return value.typeId() == QMetaType::Bool ? value.toBool() : value.toLongLong() != 0;
    case FieldKind::DateTime: {
        const double days = value.toDouble();
        // Written as a negated range so that NaN, for which both comparisons are false, is
        // rejected too.
        if (!(days >= kFirstDay && days < kDayAfterLast))
            throw AppError(UserText("[ERR_ACCESS_DATA]", "the date in %1 cannot be read", {column.name}));
        // Day 0 is the program's "no date".
        const QString stored = db::daysToStored(days);
        return stored.isEmpty() ? QVariant() : QVariant(stored);
    }
    }
    return {};
}

// Reads the table names of the new database, without SQLite's own. The order of this list becomes
// the order of the plans, of the copying and of rowsPerTable.
QStringList schemaTables(db::Database& out)
{
    db::Statement st(out.handle(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                  "AND name NOT LIKE 'sqlite%' ORDER BY rowid"));
    QStringList names;
    while (st.step())
        names << st.text(0);
    return names;
}

// The old engine compares names without regard to case, as the program does.
int indexOfName(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Pairs a column of the new table with the index of the old column that feeds it; that index is
// what SourceTable::value() takes.
struct ColumnPlan {
    db::ColumnInfo target;
    int source;
};

// What one table of the schema takes from the old file.
struct TablePlan {
    QString name;
    std::unique_ptr<SourceTable> rows;
    QVector<ColumnPlan> columns;
    int idSource = -1; // the old file's column giving the row's ID, for messages
};

// Matches each schema table and column with the old file's by name, without copying anything.
// Problems are collected instead of thrown one at a time, so a single message names them all. On
// success each plan owns its open source table, so the plans must be destroyed before the source.
std::vector<TablePlan> planTables(jet::Source& source, db::Database& out, QStringList* ignored)
{
    const QStringList sourceTables = source.tableNames();
    QVector<bool> tableUsed(sourceTables.size(), false);
    QList<UserText> missing, mismatched;
    QStringList ignoredColumns;
    std::vector<TablePlan> plans;
    for (const QString& name : schemaTables(out)) {
        const int found = indexOfName(sourceTables, name);
        if (found < 0 && data::isAddedTable(name))
            continue; // the Windows program never had it: left empty
        if (found < 0) {
            missing << UserText("[ACCESS_TABELLA]", "table %1", {name});
            continue;
        }
        // Marks the entry that was matched. Should two source names differ only in case, the first
        // is used and the other ends up among the ignored ones.
        tableUsed[found] = true;
        TablePlan plan;
        plan.name = name;
        plan.rows = source.table(sourceTables.at(found));
        const QVector<SourceColumn> sourceColumns = plan.rows->columns();
        QStringList sourceNames;
        for (const SourceColumn& c : sourceColumns)
            sourceNames << c.name;
        QVector<bool> columnUsed(sourceColumns.size(), false);

        db::Table target(out, name);
        target.open();
        for (int i = 0; i < target.columnCount(); ++i) {
            const db::ColumnInfo& column = target.column(i);
            const int s = indexOfName(sourceNames, column.name);
            if (s < 0 && data::isAddedColumn(name, column.name))
                continue; // the Windows program never had it: left empty
            if (s < 0) {
                missing << UserText("[ACCESS_COLONNA]", "column %1.%2", {name, column.name});
                continue;
            }
            // Set before the type check, so that a column of the wrong type is reported as
            // mismatched and not also listed as unused.
            columnUsed[s] = true;
            if (!accepts(column.kind, sourceColumns.at(s).kind)) {
                mismatched << UserText("[ACCESS_COLONNA_TIPO]", "column %1.%2 holds %3 where %4 is needed",
                                       {name, column.name, sourceColumns.at(s).typeName, needed(column.kind)});
                continue;
            }
            plan.columns.append({column, s});
            if (column.kind == FieldKind::AutoNumber)
                plan.idSource = s;
        }
        target.close();
        for (int s = 0; s < sourceColumns.size(); ++s)
            if (!columnUsed.at(s))
                ignoredColumns << name + QLatin1Char('.') + sourceColumns.at(s).name;
        plans.push_back(std::move(plan));
    }
    // Filled before the check below, because the error message quotes the unused names too: a
    // renamed column shows up both as lacking and as not used.
    for (int i = 0; i < sourceTables.size(); ++i)
        if (!tableUsed.at(i))
            *ignored << sourceTables.at(i);
    *ignored << ignoredColumns;

    if (!missing.isEmpty() || !mismatched.isEmpty()) {
        QList<UserText> reasons;
        if (!missing.isEmpty())
            reasons << UserText("[ACCESS_MANCA]", "it lacks %1", {listOf(missing, "%1, %2")});
        reasons << mismatched;
        const UserText why = listOf(reasons, "%1; %2");
        if (ignored->isEmpty())
            throw AppError(UserText("[ERR_ACCESS_NON_CONVERTIBILE]", "The Access database %1 cannot be converted: %2",
                                    {source.fileName(), why}));
        throw AppError(UserText("[ERR_ACCESS_NON_CONVERTIBILE_IGNORATI]",
                                "The Access database %1 cannot be converted: %2 (not used: %3)",
                                {source.fileName(), why, ignored->join(QStringLiteral(", "))}));
    }
    return plans;
}

// Copies the planned tables one after another with a single running count, so progress covers the
// whole conversion and not each table. It holds a reference to the progress callback, which must
// outlive it.
class RowCopier {
public:
    RowCopier(qint64 total, const AccessImport::Progress& progress) : m_total(total), m_progress(progress) { report(); }

    // Copies every row of the plan's table; returns how many.
    qint64 copy(TablePlan& plan, sqlite3* handle)
    {
        // Only planned columns are named in the INSERT; a column the old file never had is left
        // out and gets the default of the new table.
        QStringList names, marks;
        for (const ColumnPlan& c : std::as_const(plan.columns)) {
            names << quoted(c.target.name);
            marks << QStringLiteral("?");
        }
        db::Statement insert(
            handle, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(quoted(plan.name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        qint64 row = 0;
        QString lastId;
        while (plan.rows->next()) {
            ++row;
            // Read outside the try block, so the ID is at hand for the message if a later value or
            // the insert fails.
            const QString id = plan.idSource >= 0 ? plan.rows->value(plan.idSource).toString() : QString();
            try {
                for (int i = 0; i < plan.columns.size(); ++i) {
                    const ColumnPlan& c = plan.columns.at(i);
                    // SQLite numbers parameters from 1, while the plan's columns count from 0.
                    insert.bind(i + 1, storedValue(c.target, plan.rows->value(c.source)));
                }
                insert.exec();
                // The statement is prepared once per table and must be reset before the next row
                // can be bound.
                insert.reset();
            } catch (const AppError& e) {
                if (id.isEmpty())
                    throw AppError(UserText("[ERR_ACCESS_RIGA]", "Table %1, row %2: %3",
                                            {plan.name, QString::number(row), e.text()}));
                throw AppError(UserText("[ERR_ACCESS_RIGA_ID]", "Table %1, row %2 (ID %3): %4",
                                        {plan.name, QString::number(row), id, e.text()}));
            }
            lastId = id;
            ++m_done;
            if (m_done % kProgressStep == 0)
                report();
        }
        // The library passes over rows it cannot read; the table's count tells.
        if (row < plan.rows->rowCount()) {
            const QString at = QString::number(row + 1), of = QString::number(plan.rows->rowCount());
            if (lastId.isEmpty())
                throw AppError(UserText("[ERR_ACCESS_RIGA_ILLEGGIBILE]",
                                        "Table %1, row %2 of %3, cannot be read: the file is damaged or incomplete",
                                        {plan.name, at, of}));
            throw AppError(UserText("[ERR_ACCESS_RIGA_ILLEGGIBILE_DOPO]",
                                    "Table %1, row %2 of %3, the one after ID %4, cannot be read: the file is damaged "
                                    "or incomplete",
                                    {plan.name, at, of, lastId}));
        }
        return row;
    }

    void finish()
    {
        // Makes the last report read as complete, and gives one even when the count is no multiple
        // of kProgressStep.
        m_total = m_done;
        report();
    }

private:
    void report() const
    {
        // The total comes from the old file's own counts and may be too low: with 250 rows done of
        // 200 announced, 250 of 250 is reported.
        if (m_progress)
            m_progress(m_done, qMax(m_done, m_total));
    }

    qint64 m_done = 0;
    qint64 m_total;
    const AccessImport::Progress& m_progress;
};

// Keeps the Access file under the first free "<name>_access[_n].mdb" without
// ever replacing a file: a second name for the same file where the file
// system allows it, a copy otherwise.
QString keepOriginal(const QString& path, const QString& namedAfter)
{
    const QFileInfo info(namedAfter);
    const QString stem = info.dir().filePath(info.completeBaseName() + QStringLiteral("_access"));
    const QByteArray source = QFile::encodeName(path);
    // The first try has no number, the next ones start at 2: "enocell_access.mdb", then
    // "enocell_access_2.mdb".
    for (int n = 1; n < 100000; ++n) {
        const QString kept = n == 1 ? stem + QStringLiteral(".mdb") : QStringLiteral("%1_%2.mdb").arg(stem).arg(n);
        const QFileInfo keptInfo(kept);
        if (keptInfo.exists() || keptInfo.isSymLink())
            continue;
        // link() never replaces an existing name, so a file that appears after the test above
        // gives EEXIST and the next number is tried. Other errors, such as a file system without
        // hard links, lead to the copy, which does not overwrite either.
        if (::link(source.constData(), QFile::encodeName(kept).constData()) == 0)
            return kept;
        if (errno == EEXIST)
            continue;
        if (QFile::copy(path, kept))
            return kept;
        throw AppError(UserText("[ERR_ACCESS_CONSERVA]", "Cannot keep the Access database %1 as %2", {path, kept}));
    }
    throw AppError(UserText("[ERR_ACCESS_CONSERVA_NOME]", "Cannot keep the Access database %1: no free name", {path}));
}

// Compares device and inode, so two names of one file match whatever their spelling. stat()
// follows links; if either path cannot be read the answer is false.
bool sameFile(const QString& a, const QString& b)
{
    struct stat first {
    }, second{};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

void requireAccessFile(const QString& path)
{
    db::Database::requireDatabaseFile(path);
    if (!AccessImport::isAccessFile(path))
        throw jet::notAnAccessDatabase(path);
}

}

AccessImport::AccessImport(Progress progress, DataDirectorySetup setup)
    : m_progress(std::move(progress)), m_setup(std::move(setup))
{}

bool AccessImport::isAccessFile(const QString& path) { return jet::hasAccessHeader(path); }

// Fills a new database at `path`, a temporary name chosen by the caller, and removes it again on
// failure. `dataDir` is only passed on to the catalogue step.
AccessImport::Result AccessImport::writeChecked(jet::Source& source, const QString& path, const QString& dataDir) const
{
    Result result;
    m_setup.createEmptyDatabase(path);
    try {
        {
            // This inner block closes the statements, source tables and database before the
            // integrity check opens the file by name.
            db::Database out;
            out.setFileName(path);
            out.open();
            // All tables are planned before the first row is written, so an unsuitable file is
            // refused early and the total is known from the start.
            std::vector<TablePlan> plans = planTables(source, out, &result.ignored);
            qint64 total = 0;
            for (const TablePlan& plan : std::as_const(plans))
                total += plan.rows->rowCount();
            RowCopier copier(total, m_progress);
            db::Transaction transaction(out);
            for (TablePlan& plan : plans)
                result.rowsPerTable.append({plan.name, copier.copy(plan, out.handle())});
            // Runs before the commit, so a failure here discards the copied rows as well.
            if (m_catalogue)
                m_catalogue->convertRows(out, dataDir);
            transaction.commit();
            copier.finish();
        }
        db::Database::checkIntegrity(path);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    return result;
}

AccessImport::Result AccessImport::writeDatabase(jet::Source& source, const QString& target) const
{
    // Gives a clear message early; CreateOnly below still guards against a file that appears
    // during the conversion.
    if (QFileInfo::exists(target))
        throw AppError(UserText("[ERR_GIA_ESISTENTE]", "%1 already exists; it is left as it is", {target}));
    const QString dir = QFileInfo(target).path();
    clearWay(QDir(dir).filePath(convertingName(target)));
    SafeWrite out(target, SafeWrite::Mode::CreateOnly, convertingName(target));
    Result result = writeChecked(source, out.temporaryPath(), dir);
    if (!out.commit())
        throw cannotCreateFile(target);
    return result;
}

AccessImport::Result AccessImport::convertInPlace(const QString& path, const QString& target) const
{
    // `database` is the name the result will have, and the lock, the temporary name and the kept
    // name all derive from it, not from `path`.
    const QString database = target.isEmpty() ? path : target;
    requireAccessFile(path);
    // Nobody else starts on the file while it is converted.
    db::LockFile lock(db::Database::lockFileFor(database));
    // Must come before clearWay(), which would otherwise delete the temporary files of a
    // conversion still running.
    lock.acquire();
    const QString dir = QFileInfo(database).path();
    clearWay(QDir(dir).filePath(convertingName(database)));
    // One step puts the new file in place: over the old one under its name
    // (a link there replaced, never followed), or beside it under the name
    // the program uses, never over anything else.
    SafeWrite out(database, database == path ? SafeWrite::Mode::Replace : SafeWrite::Mode::CreateOnly,
                  convertingName(database));
    // The converted cellar is as private as the Access one it replaces.
    out.keepNoMoreOpenThan(path);
    Result result;
    {
        jet::AccessFile source(path);
        result = writeChecked(source, out.temporaryPath(), dir);
    }
    // The original gets its second name before the commit, because in Replace mode the commit
    // takes over its only other one. It also comes after the source is closed and the new database
    // checked.
    result.keptAs = keepOriginal(path, database);
    if (!out.commit()) {
        // The commit did not happen, so the original still stands under `path` and the extra name
        // is withdrawn.
        QFile::remove(result.keptAs);
        throw AppError(UserText("[ERR_ACCESS_NOME]",
                                "The converted database cannot take the name %1; the Access database is left as it was",
                                {database}));
    }
    // The old name in another case goes when the kept file is the same file.
    if (database != path && sameFile(path, result.keptAs))
        QFile::remove(path);
    // The cellar is converted by now: what fails from here on is told, not thrown.
    if (m_catalogue)
        m_catalogue->convertFiles(dir);
    try {
        m_setup.copyShippedFiles(dir);
    } catch (const AppError& e) {
        result.notDone << e.text();
    }
    return result;
}

// Unlike convertInPlace(), the template and shipped files come before the commit: a failure there
// is thrown, and the database never takes its name. The Access file is only read, so no kept copy
// is made.
AccessImport::Result AccessImport::makeDataDirectory(const QString& accessPath, const QString& dir) const
{
    requireAccessFile(accessPath);
    PendingDataDirectory target(dir);
    const QString database = target.filePath(QStringLiteral("enocell.mdb"));
    if (QFileInfo::exists(database))
        throw AppError(UserText("[ERR_GIA_ESISTENTE]", "%1 already exists; it is left as it is", {database}));
    clearWay(target.filePath(convertingName(database)));
    // The database takes its name last: until then the folder holds no
    // cellar, and a second try after a kill starts it again.
    SafeWrite out(database, SafeWrite::Mode::CreateOnly, convertingName(database));
    out.keepNoMoreOpenThan(accessPath);
    Result result;
    {
        jet::AccessFile source(accessPath);
        result = writeChecked(source, out.temporaryPath(), target.path());
    }
    if (m_catalogue)
        m_catalogue->convertFiles(target.path());
    m_setup.copyShippedFiles(target.path());
    if (!out.commit())
        throw cannotCreateFile(database);
    // Called last, once the database has its name; every earlier error leaves by exception without
    // reaching it.
    target.finish();
    return result;
}
