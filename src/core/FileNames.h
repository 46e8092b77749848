#pragma once
#include <QString>

// A data directory copied over from Windows holds its files in whatever case
// they were made ("GIORNALE.FRF", "Archivi/Rossi.RTF"), and Windows never
// minded; here the program asks for its own spelling and must still find them.
namespace FileNames {

// The path to use for `path`: `path` itself when it exists; otherwise each
// missing part of it, folders included, is replaced by the entry of its
// folder whose name differs only in case, the first of them in code-unit
// order when there are several. Parts that match nothing are kept as given,
// so a file about to be created still lands in the folder that was found.
QString resolveCase(const QString& path);

// The path of the file `name` names inside `folder`, its case resolved as
// resolveCase does: `name` is relative ("\\" a separator, as on Windows) and
// stays inside the folder. Empty for a name that is absolute or leads out of
// the folder through "..", which a name read from a file (a print catalogue
// converted or edited elsewhere) may do.
QString inside(const QString& folder, const QString& name);

// Renames `from` to `to` unless something already has the name `to`, in one
// step, so that no file is ever replaced. False, with errno set, when not
// renamed.
bool renameWithoutReplacing(const QString& from, const QString& to);

// The name a save dialog proposes for a copy of `title` (a printout, a chart):
// the title without the characters a file name cannot hold, and today's date,
// "Wine list 2027-01-04"; `fallback` stands for an empty title. No extension.
QString savedCopyName(const QString& title, const QString& fallback);

}
