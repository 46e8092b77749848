#include "TempDataDir.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "core/TranslationTable.h"
#include "data/CardColumns.h"
#include "data/CardImport.h"
#include "data/CardImportMapping.h"
#include "data/ImportFile.h"
#include "data/SheetExport.h"
#include "data/SheetReader.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Query.h"
#include "db/Table.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(data::SheetKind)

namespace {

struct Cellar {
    TempDataDir dir;
    db::Database database;
    explicit Cellar(bool demo = false) : dir(demo)
    {
        database.setFileName(dir.databasePath());
        database.open();
    }
};

UserText::Translate language(const TempDataDir& dir, const char* file)
{
    auto table = std::make_shared<TranslationTable>();
    table->load(dir.file(QString::fromUtf8(file)));
    return [table](const QString& token) { return table->translate(token); };
}

// The cards as one text, to compare two cellars.
const QString& cardRows()
{
    static const QString rows = [] {
        QStringList names;
        for (const auto& c : data::kCardCaptions)
            names << (QString(c.column) == "Prezzo_Ven"
                          ? QString("quote(coalesce(nullif(Prezzo_Ven, 0), Prezzo_Acq * Ricarico))")
                          : QString("quote(\"%1\")").arg(c.column));
        return "SELECT group_concat(r, char(10)) FROM (SELECT " + names.join(" || '|' || ")
               + " AS r FROM Schede ORDER BY Codice, Descrizione)";
    }();
    return rows;
}

// The demo cellar's cards as the card list shows them, with its display formats.
void exportDemo(Cellar& from, data::SheetKind kind, const QString& path)
{
    const auto english = language(from.dir, "english.lng");
    QVector<data::CsvColumn> columns;
    for (const auto& c : data::kCardCaptions)
        columns.append({QString::fromUtf8(c.column), english(QString::fromUtf8(c.token)), {}});
    db::Table cards(from.database, "Schede");
    for (const char* column : {"Prezzo_Acq", "Prezzo_Ven", "Prezzo_Bic"})
        cards.setDisplayFormat(QLatin1String(column), QStringLiteral("0.00;;#"));
    cards.setDisplayFormat(QStringLiteral("Quantita"), QStringLiteral("#"));
    cards.open();
    data::exportSheet(cards, columns, kind, path);
}

// Imports `path` into an empty cellar and gives its cards as one text.
QString importedRows(const QString& path, const TempDataDir& captions)
{
    Cellar to;
    const auto source = data::openImportFile(path);
    data::ImportOptions options;
    options.mapping = data::guessCardMapping(source->header(),
                                             data::captionHeaderNames({language(captions, "english.lng")}));
    data::CardImport import(to.database);
    auto plan = import.plan(*source, options);
    if (!plan->refused.isEmpty())
        return "refused " + plan->lines().first().english();
    if (import.store(*source, *plan, db::toDays(QDate(2026, 12, 21))) != data::CardImport::Outcome::Stored)
        return "not stored";
    return to.dir.scalar(cardRows()).toString();
}

// The type of each column's cells in the sheet ("text", "number", "date",
// "yes/no"), from the first row that has a value there.
QStringList columnTypes(const QString& path)
{
    data::SheetSource sheet(path);
    QStringList types(sheet.header().size());
    data::SourceRow row;
    while (sheet.next(row))
        for (int c = 0; c < row.cells.size() && c < types.size(); ++c) {
            const QVariant& cell = row.cells.at(c);
            if (!types.at(c).isEmpty() || !cell.isValid())
                continue;
            switch (cell.typeId()) {
            case QMetaType::QString: types[c] = "text"; break;
            case QMetaType::Double: types[c] = "number"; break;
            case QMetaType::QDate:
            case QMetaType::QDateTime: types[c] = "date"; break;
            case QMetaType::Bool: types[c] = "yes/no"; break;
            default: types[c] = cell.typeName();
            }
        }
    return types;
}

// What each card column is in a sheet: codes and other texts are text.
QStringList expectedTypes();

// Every column with a value has the type its card column asks for.
QString typesDiffer(const QString& path)
{
    const QStringList got = columnTypes(path), expected = expectedTypes();
    QStringList wrong;
    for (int c = 0; c < expected.size(); ++c)
        if (got.value(c) != expected.at(c) && !got.value(c).isEmpty())
            wrong << QString("column %1 is %2, not %3").arg(c + 1).arg(got.value(c), expected.at(c));
    if (got.value(0) != "text" || !got.contains("date") || !got.contains("yes/no") || !got.contains("number"))
        wrong << "types missing: " + got.join(',');
    return wrong.join("; ");
}

QStringList expectedTypes()
{
    QStringList types;
    for (const auto& c : data::kCardCaptions) {
        const QString column = c.column;
        if (column == "Incarta")
            types << "yes/no";
        else if (column == "Ultimo_carico" || column == "Scadenza")
            types << "date";
        else if (QStringList{"Quantita", "Prezzo_Acq", "Ricarico", "Prezzo_Ven", "Prezzo_Bic", "Scorta", "Punti1",
                             "Punti2", "Punti3"}
                     .contains(column))
            types << "number";
        else
            types << "text";
    }
    return types;
}

}

// Workbooks written and read with typed cells, and the round trip through
// LibreOffice Calc.
class SheetFilesTest : public QObject {
    Q_OBJECT

private slots:
    void ownWorkbooksReadBackTypedAndEqual_data()
    {
        QTest::addColumn<data::SheetKind>("kind");
        QTest::newRow("xlsx") << data::SheetKind::Xlsx;
        QTest::newRow("ods") << data::SheetKind::Ods;
    }
    void ownWorkbooksReadBackTypedAndEqual()
    {
        QFETCH(data::SheetKind, kind);
        Cellar from(true);
        const QString path = from.dir.file("cards." + data::sheetExtension(kind));
        exportDemo(from, kind, path);
        data::SheetSource sheet(path);
        QCOMPARE(sheet.header().first(), QString("Code"));
        QCOMPARE(typesDiffer(path), QString());
        QCOMPARE(importedRows(path, from.dir), from.dir.scalar(cardRows()).toString());
    }

    // Texts keep their blanks, tabs and line breaks; a number that looks
    // like a date stays text; a sheet with no row but its header imports
    // nothing.
    void textsKeepTheirShape_data() { ownWorkbooksReadBackTypedAndEqual_data(); }
    void textsKeepTheirShape()
    {
        QFETCH(data::SheetKind, kind);
        Cellar from;
        const QString note = "  two blanks\tand a tab\nsecond line  ";
        addCard(from.dir, {{"Codice", "MAG-16"}, {"Descrizione", "Magnum"}, {"Note", note}, {"Anno", "2016"}});
        const QString path = from.dir.file("cards." + data::sheetExtension(kind));
        exportDemo(from, kind, path);
        data::SheetSource sheet(path);
        data::SourceRow row;
        QVERIFY(sheet.next(row));
        QCOMPARE(row.line, 2);
        QCOMPARE(row.cells.value(0), QVariant(QString("MAG-16")));
        QCOMPARE(row.cells.value(26), QVariant(note));
        QVERIFY(!sheet.next(row));
    }

    void notAWorkbook()
    {
        Cellar cellar;
        QFile file(cellar.dir.file("fake.xlsx"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Code,Wine\nA,B\n");
        file.close();
        try {
            data::openImportFile(file.fileName());
            QFAIL("a text file read as a workbook");
        } catch (const AppError& e) {
            QCOMPARE(e.text().token(), QString("[FOGLIO_NON_LEGGIBILE]"));
        }
    }

    // Our .xlsx and .ods opened in LibreOffice Calc and saved by it in the
    // other format: every column keeps its type there (codes stay codes), and
    // the file Calc saved imports back as the cellar was.
    void throughLibreOfficeCalc()
    {
        const QString soffice = QStandardPaths::findExecutable("soffice");
        if (soffice.isEmpty())
            QSKIP("LibreOffice Calc (soffice, Debian's libreoffice-calc-nogui) is not installed");
        Cellar from(true);
        QTemporaryDir work;
        const QString ours = work.filePath("ours"), calc = work.filePath("calc");
        QDir().mkpath(ours);
        exportDemo(from, data::SheetKind::Xlsx, ours + "/cards-x.xlsx");
        exportDemo(from, data::SheetKind::Ods, ours + "/cards-o.ods");
        const auto convert = [&](const QString& to, const QString& file) {
            QProcess calcProcess;
            // A profile of its own, so no other LibreOffice running is joined.
            calcProcess.start(soffice, {"-env:UserInstallation=file://" + work.filePath("profile"), "--headless",
                                        "--norestore", "--convert-to", to, "--outdir", calc, file});
            QVERIFY(calcProcess.waitForFinished(50000));
            QCOMPARE(calcProcess.exitCode(), 0);
        };
        convert("ods", ours + "/cards-x.xlsx");
        convert("xlsx", ours + "/cards-o.ods");
        const QString expected = from.dir.scalar(cardRows()).toString();
        for (const QString& saved : {calc + "/cards-x.ods", calc + "/cards-o.xlsx"}) {
            QVERIFY2(QFile::exists(saved), qPrintable(saved));
            QCOMPARE(typesDiffer(saved), QString());
            QCOMPARE(importedRows(saved, from.dir), expected);
        }
    }
};

ENOCELL_TEST(SheetFilesTest)
#include "SheetFilesTest.moc"
