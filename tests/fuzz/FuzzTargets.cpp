/*
 * Feeds raw bytes to the translation table, the report template engine and the expression
 * compiler. Each function builds what its target needs from scratch, runs it and throws the
 * results away; what matters is that the call comes back. AppError marks refused input and is
 * swallowed in the two report functions, while languageFile catches nothing.
 */
#include "FuzzTargets.h"

#include "localisation/TextDecoding.h"
#include "localisation/TextLines.h"
#include "localisation/TranslationTable.h"
#include "os/Errors.h"
#include "report/Expression.h"
#include "report/MemoryDataSet.h"
#include "report/Preparer.h"
#include "report/TemplateFile.h"

#include <QDateTime>

namespace fuzz_targets {

void languageFile(const QByteArray& bytes)
{
    // The first half is the file, the second the texts to translate.
    const qsizetype half = bytes.size() / 2;
    // Integer division gives an odd byte to the texts: 7 bytes split into 3 and 4. The cut may
    // fall inside a UTF-8 sequence, and each half is decoded on its own.
    TranslationTable table(splitLines(decodeUtf8OrWindows1252(QByteArrayView(bytes).first(half))));
    const QString texts = decodeUtf8OrWindows1252(QByteArrayView(bytes).sliced(half));
    // Each line is looked up alone, then the whole text at once, so strings with line breaks are
    // tried too.
    for (const QString& text : splitLines(texts))
        (void)table.translate(text);
    (void)table.translate(texts);
}

void reportTemplate(const QByteArray& bytes)
{
    try {
        const report::ReportTemplate parsed = report::TemplateFile::parse(bytes, QStringLiteral("fuzz.frf"));
        (void)report::TemplateFile::serialize(parsed);
        // Rows are "Wine 0" with 0, "Wine 1" with 2.5 and "Wine 2" with 5. The preparer receives
        // the address, so the dataset must be declared before it.
        report::MemoryDataSet cards(QStringLiteral("Schede"), {QStringLiteral("Descrizione"), QStringLiteral("Quantita")});
        for (int i = 0; i < 3; ++i)
            cards.addRow({QStringLiteral("Wine %1").arg(i), i * 2.5});
        report::Preparer preparer(parsed, {&cards}, QStringLiteral("fuzz.frf"), QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        (void)preparer.prepare(QStringLiteral("fuzz"));
    } catch (const AppError&) {
    }
}

namespace {

class Scope : public report::CompileScope {
public:
    int findDataSet(const QString& name) override { return name.compare(QLatin1String("Schede"), Qt::CaseInsensitive) == 0 ? 0 : -1; }
    QString findField(int, const QString& name) override
    {
        for (const char* f : {"Descrizione", "Quantita", "Scadenza"})
            if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
                return QLatin1String(f);
        // An empty name means not found, which findBareField turns into false.
        return {};
    }
    bool findBareField(const QString& name, int* dataSet, QString* field) override
    {
        *field = findField(0, name);
        *dataSet = 0;
        return !field->isEmpty();
    }
    int addAggregate(report::AggregateKind, const report::Expression&, const QString&) override { return nextSlot++; }
    int nextSlot = 0;
};

class Context : public report::EvalContext {
public:
    QVariant field(int, const QString& name) override
    {
        // Exact comparison is enough because findField has already replaced the formula's spelling
        // with its own.
        if (name == QLatin1String("Descrizione"))
            return QStringLiteral("Barolo");
        if (name == QLatin1String("Quantita"))
            return 12.0;
        return QVariant();
    }
    QVariant variable(report::Variable) override { return 1; }
    QVariant aggregate(int) override { return 3.5; }
};

}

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
