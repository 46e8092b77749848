/*
 * Builds the line that says how a printout was narrowed, passing captions through the caller's
 * translate function and putting in names and dates untranslated.
 */
#include "printout/SelectionText.h"

#include "db/DateValue.h"
#include "report/DisplayFormat.h"

#include <QStringList>

namespace {

const QString separator = QStringLiteral(" · ");

QString dateText(double days) { return report::formatValue(db::fromDays(days).date()); }

}

QString describeCardSelection(const data::CardSelection& selection, const TranslateText& translate)
{
    // The order here is the order in the printed line. The values are references into selection,
    // and empty ones are skipped below, so they leave no stray separator.
    const std::pair<const char*, const QString&> criteria[] = {
        {"[GRUPPO]", selection.gruppo},
        {"[PRODUTTORE]", selection.produttore},
        {"[FORNITORE]", selection.fornitore},
        {"[TIPOLOGIA]", selection.tipologia},
    };
    QStringList parts;
    for (const auto& [label, value] : criteria)
        if (!value.isEmpty())
            parts << translate(QLatin1String(label)) + QStringLiteral(": ") + value;
    if (selection.onlyWineList)
        parts << translate(QStringLiteral("[SOLO_CARTA]"));
    return parts.join(separator);
}

QString describeJournalDays(const data::DateRange& days, const TranslateText& translate)
{
    // A day number of 0 means an open end. With both ends open no branch applies and the line
    // stays empty.
    if (days.from != 0 && days.to != 0)
        return dateText(days.from) + QStringLiteral(" – ") + dateText(days.to);
    if (days.from != 0)
        return translate(QStringLiteral("[DA_DATA]")) + QStringLiteral(": ") + dateText(days.from);
    if (days.to != 0)
        return translate(QStringLiteral("[A_DATA]")) + QStringLiteral(": ") + dateText(days.to);
    return {};
}
