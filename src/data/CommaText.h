#pragma once
#include <QString>
#include <QStringList>

// Splits comma text, the form in which the sort-order catalogue keeps its sort
// keys: items separated by commas; blanks and control characters around an
// item are skipped; an item in double quotes may hold blanks and commas, a
// doubled quote inside it standing for one quote; an unquoted item ends at the
// next comma, blank or control character. An empty text gives no items.
QStringList splitCommaText(const QString& text);
