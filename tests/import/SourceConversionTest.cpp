/*
 * Checks how AccessImport writes the values of an old database, using a source held in memory in
 * place of an Access file. FakeSource copies its tables and columns from a freshly created empty
 * database, so a test only adds rows or changes columns. writeDatabase reads that source through
 * the jet::Source interface, with RowsOf stepping through the rows of a table. The results are
 * read back from the target file with valueIn, and the tests of a refusal check the message and
 * that the folder is still empty.
 */
#include "ImportFiles.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "data/AccessImport.h"
#include "data/AccessSource.h"
#include "data/DataDirectorySetup.h"
#include "db/DateValue.h"
#include "db/Statement.h"

#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

using jet::SourceColumn;
using jet::ValueKind;

struct FakeTable {
    QVector<SourceColumn> columns;
    QList<QVariantMap> rows; // column name -> value; absent = missing
};

// Steps through one FakeTable. It holds a reference and no copy, so the FakeSource that made it
// must outlive it.
class RowsOf : public jet::SourceTable {
public:
    explicit RowsOf(const FakeTable& table) : m_table(table) {}
    QVector<SourceColumn> columns() const override { return m_table.columns; }
    qint64 rowCount() const override { return m_table.rows.size(); }
    // m_row starts at -1, so the first call moves to row 0; with two rows the calls give true,
    // true, false. value() may be called only after a call that gave true.
    bool next() override { return ++m_row < m_table.rows.size(); }
    // The column number is turned into a name first; a row without that name gives an invalid
    // QVariant, which stands for a missing value.
    QVariant value(int column) const override { return m_table.rows.at(m_row).value(m_table.columns.at(column).name); }

private:
    const FakeTable& m_table;
    int m_row = -1;
};

// An old database with every table and column of the schema, each of the type
// the Windows program used, and no rows until a test adds them.
class FakeSource : public jet::Source {
public:
    FakeSource()
    {
        // The folder and its database are gone when the constructor ends; only the names and kinds
        // read from it stay.
        QTemporaryDir dir;
        const QString path = dir.filePath("schema.mdb");
        DataDirectorySetup().createEmptyDatabase(path);
        sqlite3* handle = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
        {
            // The inner block ends the statements before sqlite3_close, which refuses a connection
            // that still has open ones. The name filter leaves out SQLite's own tables, such as
            // sqlite_sequence.
            db::Statement tables(handle,
                                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
            while (tables.step()) {
                const QString name = tables.text(0);
                db::Statement info(handle, QStringLiteral("PRAGMA table_info(\"%1\")").arg(name));
                while (info.step())
                    add(name, info.text(1), kindOf(info.text(2)));
            }
        }
        sqlite3_close(handle);
    }
    void add(const QString& table, const QString& column, ValueKind kind)
    {
        // Must come before tables[table], which creates the entry. The separate list keeps the
        // order in which tables were added, where the map alone would sort them by name.
        if (!tables.contains(table))
            order << table;
        tables[table].columns.append({column, kind, QStringLiteral("type %1").arg(int(kind))});
    }
    // Replaces the kind of a column already there, keeping its position; a column name that is not
    // found changes nothing.
    void setKind(const QString& table, const QString& column, ValueKind kind, const QString& typeName)
    {
        for (SourceColumn& c : tables[table].columns)
            if (c.name == column)
                c = {column, kind, typeName};
    }

    QString fileName() const override { return QStringLiteral("old.mdb"); }
    QStringList tableNames() const override { return order; }
    std::unique_ptr<jet::SourceTable> table(const QString& name) override
    {
        return std::make_unique<RowsOf>(tables[name]);
    }

    QMap<QString, FakeTable> tables;
    QStringList order;

private:
    // Maps the type declared in the schema back to the kind an old column would have. TEXT is
    // compared by its beginning, so a width after it does not matter; a type not named here counts
    // as a whole number.
    static ValueKind kindOf(const QString& declared)
    {
        if (declared.startsWith("TEXT"))
            return ValueKind::Text;
        if (declared == "DOUBLE")
            return ValueKind::Number;
        if (declared == "BOOLEAN")
            return ValueKind::YesNo;
        if (declared == "DATETIME")
            return ValueKind::Date;
        return ValueKind::WholeNumber;
    }
};

// First column of the first row, read over a connection of its own. A NULL and a query without
// rows both give an invalid QVariant, so isNull() cannot tell them apart.
QVariant valueIn(const QString& database, const QString& sql)
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(database).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    QVariant v;
    {
        // The block ends the statement before the connection is closed.
        db::Statement st(handle, sql);
        if (st.step())
            v = st.isNull(0) ? QVariant() : st.value(0);
    }
    sqlite3_close(handle);
    return v;
}

}

// How values of the old database become values of the new one, whatever file
// they come from: widths, dates, small integers, what is left out and why.
class SourceConversionTest : public QObject {
    Q_OBJECT
private slots:
    void convertsValuesToTheSchema()
    {
        FakeSource old;
        // Neither the table Fornitori nor the column Schede.Foto is in the schema: both must be
        // left out and reported, the table by its name alone, the column with its table in front.
        old.add("Fornitori", "Nome", ValueKind::Text);
        old.add("Schede", "Foto", ValueKind::Unsupported);
        old.tables["Schede"].rows = {
            {{"ID", 5},
             {"Descrizione", QString(60, u'é')},
             {"Note", QString(120, u'x')},
             {"Incarta", true},
             {"Ultimo_carico", db::toDays(QDateTime(QDate(2026, 3, 10), QTime(10, 30)))},
             {"Scadenza", db::toDays(QDate(2026, 12, 20))},
             {"Quantita", qint64(-2)}},
            {{"ID", 9}, {"Ultimo_carico", 0.0}, {"Incarta", false}},
        };
        // The lowest value of a 16-bit integer, which must still be accepted.
        old.tables["Stampe"].rows = {{{"ID", 3}, {"Stampa", "Carta"}, {"Ordine", qint64(-32768)}}};
        QTemporaryDir dir;
        const QString target = dir.filePath("enocell.mdb");

        const AccessImport::Result result = AccessImport().writeDatabase(old, target);

        QCOMPARE(result.ignored, QStringList({"Fornitori", "Schede.Foto"}));
        auto value = [&](const char* sql) { return valueIn(target, QString::fromLatin1(sql)); };
        // Widths count characters, not bytes: 60 times é becomes 50. A cut at 50 bytes of UTF-8
        // would leave 25, as each é takes two.
        QCOMPARE(value("SELECT Descrizione FROM Schede WHERE ID = 5").toString(), QString(50, u'é'));
        QCOMPARE(value("SELECT Note FROM Schede WHERE ID = 5").toString(), QString(100, u'x'));
        QCOMPARE(value("SELECT Ultimo_carico FROM Schede WHERE ID = 5").toString(), QString("2026-03-10 10:30:00"));
        QCOMPARE(value("SELECT Scadenza FROM Schede WHERE ID = 5").toString(), QString("2026-12-20"));
        QCOMPARE(value("SELECT Quantita FROM Schede WHERE ID = 5").toDouble(), -2.0);
        QCOMPARE(value("SELECT Incarta FROM Schede WHERE ID = 5").toInt(), 1);
        QVERIFY(value("SELECT Ultimo_carico FROM Schede WHERE ID = 9").isNull()); // day 0 is no date
        QCOMPARE(value("SELECT Incarta FROM Schede WHERE ID = 9").toInt(), 0);
        QCOMPARE(value("SELECT Ordine FROM Stampe WHERE ID = 3").toInt(), -32768);
        // The source has this table but no rows in it, and the conversion adds none of its own.
        QCOMPARE(value("SELECT count(*) FROM Configurazione").toInt(), 0);
    }

    // The message gives both the position, counted from 1, and the ID: the bad row is the second
    // one, with ID 7. The first row fits, so the failure comes after writing could have begun.
    void namesTheRowItCannotWrite()
    {
        FakeSource old;
        old.tables["Stampe"].rows = {{{"ID", 1}, {"Ordine", qint64(1)}}, {{"ID", 7}, {"Ordine", qint64(70000)}}};
        QTemporaryDir dir;
        const QString target = dir.filePath("enocell.mdb");

        // Stays empty when nothing is thrown, so the check of its beginning fails then too.
        QString message;
        try {
            AccessImport().writeDatabase(old, target);
        } catch (const AppError& e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith("Table Stampe, row 2 (ID 7): 70000 in Ordine is too large"), qPrintable(message));
        // Hidden files are listed as well, so a half-written database or a temporary file left
        // behind would show.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // No table has rows here, so the refusal rests on the column types alone. Both columns must be
    // named in one message; stopping at the first would fail the comparison.
    void refusesAColumnOfAnotherType()
    {
        FakeSource old;
        old.setKind("Schede", "Quantita", ValueKind::Text, "Text");
        // An unsupported column that the schema needs is refused, while one the schema lacks, like
        // Schede.Foto above, is only ignored.
        old.setKind("Giornale", "Data", ValueKind::Unsupported, "OLE Object");
        QTemporaryDir dir;

        QString message;
        try {
            AccessImport().writeDatabase(old, dir.filePath("enocell.mdb"));
        } catch (const AppError& e) {
            message = e.message();
        }
        QCOMPARE(message,
                 QString("The Access database old.mdb cannot be converted: column Schede.Quantita holds Text "
                         "where a number is needed; column Giornale.Data holds OLE Object where a date is needed"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the class.
ENOCELL_TEST(SourceConversionTest)
#include "SourceConversionTest.moc"
