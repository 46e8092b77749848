/*
 * Runs arbitrary bytes through the report engine in two ways. A template is parsed, written back
 * out and laid out over six in-memory datasets, whose cells come from one table of awkward values
 * picked by column kind and row. An expression is compiled against a tiny fixed set of names and
 * evaluated with constant answers. Each call builds its own data, scope and context, so one input
 * leaves nothing behind for the next. An AppError ends a run quietly; reportTemplate turns it into
 * false.
 */
#include "FuzzTargets.h"

#include "core/Errors.h"
#include "report/Expression.h"
#include "report/MemoryDataSet.h"
#include "report/Preparer.h"
#include "report/TemplateFile.h"

#include <QDateTime>
#include <memory>

namespace fuzz_targets {

namespace {

// The datasets a print run gives a template, with every column the tables have
// and rows that hold what a cellar may: nulls, extreme numbers and dates, long
// words, line breaks.
enum class Kind { Id, Text, Number, Date, Flag };
// The kind alone decides which values a column receives; the name plays no part in it.
struct Column {
    const char* name;
    Kind kind;
};

constexpr Column cardColumns[] = {{"ID", Kind::Id},
                                  {"Codice", Kind::Text},
                                  {"Descrizione", Kind::Text},
                                  {"Composizione", Kind::Text},
                                  {"Anno", Kind::Text},
                                  {"Gradi", Kind::Text},
                                  {"Produttore", Kind::Text},
                                  {"Fornitore", Kind::Text},
                                  {"Zona", Kind::Text},
                                  {"Regione", Kind::Text},
                                  {"Gruppo", Kind::Text},
                                  {"Tipologia", Kind::Text},
                                  {"Capacita", Kind::Text},
                                  {"Collocazione", Kind::Text},
                                  {"Quantita", Kind::Number},
                                  {"Prezzo_Acq", Kind::Number},
                                  {"Ricarico", Kind::Number},
                                  {"Prezzo_Ven", Kind::Number},
                                  {"Prezzo_Bic", Kind::Number},
                                  {"Incarta", Kind::Flag},
                                  {"Ultimo_carico", Kind::Date},
                                  {"Scadenza", Kind::Date},
                                  {"Scorta", Kind::Number},
                                  {"Degustazione", Kind::Text},
                                  {"Punti1", Kind::Number},
                                  {"Punti2", Kind::Number},
                                  {"Punti3", Kind::Number},
                                  {"Note", Kind::Text},
                                  {"Pronto", Kind::Number},
                                  {"Valore", Kind::Number}};
constexpr Column journalColumns[] = {
    {"ID", Kind::Id},           {"Causale", Kind::Text},      {"Data", Kind::Date},
    {"Codice", Kind::Text},     {"Descrizione", Kind::Text},  {"Anno", Kind::Text},
    {"Quantita", Kind::Number}, {"Prezzo_acq", Kind::Number}, {"Prezzo_ven", Kind::Number},
    {"Storno", Kind::Number},   {"Stornato", Kind::Number},   {"Rettifica", Kind::Number},
    {"Nota_storno", Kind::Text}};
// Filled with a single row, so both columns are null during the layout: row 0 of sample() is null
// for text and numbers.
constexpr Column settingsColumns[] = {{"Utente", Kind::Text}, {"Ricarico", Kind::Number}};
constexpr Column wineListColumns[] = {
    {"Sezione", Kind::Text},  {"ID", Kind::Id},          {"Descrizione", Kind::Text},  {"Produttore", Kind::Text},
    {"Regione", Kind::Text},  {"Zona", Kind::Text},      {"Composizione", Kind::Text}, {"Anno", Kind::Text},
    {"Capacita", Kind::Text}, {"Tipologia", Kind::Text}, {"Prezzo_Ven", Kind::Number}, {"Prezzo_Bic", Kind::Number},
    {"Prezzo", Kind::Text},   {"Bicchiere", Kind::Text}};

constexpr Column countColumns[] = {
    {"Collocazione", Kind::Text}, {"Codice", Kind::Text},       {"Descrizione", Kind::Text},
    {"Anno", Kind::Text},         {"Attesa", Kind::Number},     {"Contato", Kind::Number},
    {"Differenza", Kind::Number}, {"Prezzo_Acq", Kind::Number}, {"Valore", Kind::Number}};
constexpr Column stocktakeColumns[] = {{"Data", Kind::Date},          {"Descrizione", Kind::Text},
                                       {"Titolo_attesa", Kind::Text}, {"Schede", Kind::Number},
                                       {"Contate", Kind::Number},     {"Non_contate", Kind::Number}};

// Both the row count of the larger datasets and the length of the value arrays in sample().
// Raising it without adding values pads those arrays with null variants; lowering it below their
// five initializers does not compile.
constexpr int sampleRows = 5;

// The row indexes the arrays unchecked, so it must lie between 0 and sampleRows - 1. Row 0 is null
// for every kind except Id, which counts from 1.
QVariant sample(Kind kind, int row)
{
    switch (kind) {
    case Kind::Id: return row + 1;
    case Kind::Text: {
        // Row 0 is an invalid variant, while row 4 is a valid variant holding a null string. The
        // 400 letters offer no space to wrap at, and the fourth text mixes all three line endings
        // and finishes on a bare carriage return.
        const QVariant texts[sampleRows] = {QVariant(), QStringLiteral("Barolo Cannubi"),
                                            QString(400, QLatin1Char('W')),
                                            QStringLiteral("Prima riga\nseconda riga\r\nterza\r"), QString()};
        return texts[row];
    }
    case Kind::Number: {
        // The third value is about the largest finite double, so merely doubling it overflows to
        // infinity; the last is a zero that carries a minus sign.
        const QVariant numbers[sampleRows] = {QVariant(), 12.5, 1.7976931348623157e308, -1e300, -0.0};
        return numbers[row];
    }
    case Kind::Date: {
        // Row 3 holds a QDateTime where the other filled rows hold a QDate, so both variant types
        // turn up in one column.
        const QVariant dates[sampleRows] = {QVariant(), QDate(2026, 12, 20), QDate(9999, 12, 31),
                                            QDateTime(QDate(100, 1, 1), QTime(23, 59, 59)), QDate(1899, 12, 30)};
        return dates[row];
    }
    // Null, true, false, true, false for rows 0 to 4.
    case Kind::Flag: return row == 0 ? QVariant() : QVariant(row % 2 == 1);
    }
    return {};
}

// N is deduced from the column array, so a table can grow without a count to keep in step. Rows
// may not exceed sampleRows, the limit of sample().
template <size_t N>
std::unique_ptr<report::MemoryDataSet> dataSet(const char* name, const Column (&columns)[N], int rows)
{
    QStringList names;
    for (const Column& c : columns)
        names << QLatin1String(c.name);
    auto data = std::make_unique<report::MemoryDataSet>(QLatin1String(name), names);
    for (int row = 0; row < rows; ++row) {
        QVariantList values;
        // Same order as the loop that collected the names, which is what lines each value up with
        // its column.
        for (const Column& c : columns)
            values << sample(c.kind, row);
        data->addRow(values);
    }
    return data;
}

}

bool reportTemplate(const QByteArray& bytes)
{
    // Only AppError counts as a refusal; any other exception leaves the function and reaches the
    // caller.
    try {
        const report::ReportTemplate parsed = report::TemplateFile::parse(bytes, QStringLiteral("fuzz.frf"));
        (void)report::TemplateFile::serialize(parsed);
        // The preparer is handed plain pointers, so these owners are declared before it and, being
        // locals, are destroyed after it.
        const auto cards = dataSet("Schede", cardColumns, sampleRows);
        const auto journal = dataSet("giornale", journalColumns, sampleRows);
        const auto settings = dataSet("intestazione", settingsColumns, 1);
        const auto wineList = dataSet("CartaVini", wineListColumns, sampleRows);
        const auto count = dataSet("Conteggio", countColumns, sampleRows);
        const auto stocktake = dataSet("Inventario", stocktakeColumns, 1);
        // A fixed date and time instead of the clock, so a template that prints the date behaves
        // the same on every run.
        report::Preparer preparer(
            parsed, {cards.get(), journal.get(), settings.get(), wineList.get(), count.get(), stocktake.get()},
            QStringLiteral("fuzz.frf"), QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        (void)preparer.prepare(QStringLiteral("fuzz"));
        return true;
    } catch (const AppError&) {
        return false;
    }
}

namespace {

// Knows one dataset, number 0, with three fields; any other name is reported as not found.
class Scope : public report::CompileScope {
public:
    int findDataSet(const QString& name) override
    {
        return name.compare(QLatin1String("Schede"), Qt::CaseInsensitive) == 0 ? 0 : -1;
    }
    QString findField(int, const QString& name) override
    {
        // Matches in any case but returns the spelling of this list: "QUANTITA" gives "Quantita",
        // the form that Context::field compares exactly.
        for (const char* f : {"Descrizione", "Quantita", "Scadenza"})
            if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
                return QLatin1String(f);
        return {};
    }
    bool findBareField(const QString& name, int* dataSet, QString* field) override
    {
        *field = findField(0, name);
        *dataSet = 0;
        // Both outputs are written even on failure, so the return value, not the dataset number,
        // tells whether the name was found.
        return !field->isEmpty();
    }
    int addAggregate(report::AggregateKind, const report::Expression&, const QString&) override { return nextSlot++; }
    int nextSlot = 0;
};

class Context : public report::EvalContext {
public:
    QVariant field(int, const QString& name) override
    {
        if (name == QLatin1String("Descrizione"))
            return QStringLiteral("Barolo");
        if (name == QLatin1String("Quantita"))
            return 12.0;
        // Scadenza, which Scope accepts, ends up here, so an expression can also meet a null
        // operand.
        return QVariant();
    }
    QVariant variable(report::Variable) override { return 1; }
    QVariant aggregate(int) override { return 3.5; }
};

}

// Invalid UTF-8 is no obstacle: fromUtf8 substitutes replacement characters, so any bytes yield a
// string to compile.
void expression(const QByteArray& bytes)
{
    Scope scope;
    Context context;
    try {
        const report::Expression e = report::compileExpression(QString::fromUtf8(bytes), scope);
        (void)e.evaluate(context);
    } catch (const report::NotAnExpression&) {
    } catch (const AppError&) {
    }
}

}
