#pragma once
#include "data/CardImport.h"

#include <QString>
#include <QStringList>
#include <cstdio>

namespace data {

// enocell-setup's import of cards from a file: --import-csv FILE DIR (or
// --import-sheet, the same for any file it reads) with --skip-existing,
// --dates dmy|mdy|ymd and --match-names / --no-match-names.
struct CardImportCommand {
    bool requested = false;
    bool misused = false; // an option of the import without it, or a bad value
    ExistingCards existing = ExistingCards::Update;
    DateOrder dateOrder = DateOrder::Unknown;
    std::optional<bool> matchWithoutCode;

    // Takes the import's options out of `args`.
    static CardImportCommand takenFrom(QStringList& args);
    static const char* usageLines();
    static const char* helpText();

    // Imports FILE into DIR's cellar (made first when DIR has none), its
    // columns taken by their header names; prints the lines refused or cut,
    // the count and how the file was read. Returns the exit status.
    int run(const QString& file, const QString& dir) const;
};

}
