#pragma once
// The outputs of prepared pages besides the screen. File writers replace the
// file only when it was written whole, and throw AppError when they cannot.
#include "report/Prepared.h"

#include <QByteArray>
#include <QString>

namespace report {

void writePdf(const PreparedReport& report, const QString& path);

// Plain text: the texts of each page on a character grid, pages separated by
// a form feed.
QString toPlainText(const PreparedReport& report);
void writeText(const PreparedReport& report, const QString& path);

// RTF that word processors open: each row of texts is a paragraph whose tab
// stops keep the columns, horizontal rules are paragraph borders.
QByteArray toRtf(const PreparedReport& report);
void writeRtf(const PreparedReport& report, const QString& path);

// The engine's own prepared-report file, which the preview opens again.
void writePreparedFile(const PreparedReport& report, const QString& path);
PreparedReport readPreparedFile(const QString& path);
PreparedReport parsePreparedFile(const QByteArray& xml, const QString& sourceName);

}
