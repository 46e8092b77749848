#pragma once
#include "data/CardSelection.h"
#include "data/DateRange.h"

#include <QString>
#include <functional>

// The line a printout prints under its title to say what it holds, in the
// user's language: "Group: Rossi · Wine list only", "01/01/2026 – 30/06/2026".
// Empty when nothing narrows the printout. Dates in the locale's short form.
using TranslateText = std::function<QString(const QString&)>;
QString describeCardSelection(const data::CardSelection& selection, const TranslateText& translate);
QString describeJournalDays(const data::DateRange& days, const TranslateText& translate);
