#pragma once
#include <QString>

class QWidget;
class TranslationTable;

// The start's first look at the database, before the housekeeping: when
// "enocell.mdb" in the data directory is still the Windows program's Access
// file and nobody has it open, it is converted (AccessImport), with a
// progress window for a large file and then one notice naming the rows of
// each table and where the Access file is now. Throws AppError when it cannot
// be converted, every file left as it was; the main window's creation stops
// there, and with it the program. Its texts come from `language`.
void convertAccessDatabase(const QString& dataDir, const TranslationTable& language, QWidget* parent);
