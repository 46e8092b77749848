#pragma once
#include "core/Errors.h"

#include <QFile>
#include <QString>

// The files of a data directory are outside input: a FIFO, a device or a
// socket under a file's name would block its reader for ever (deaf to the
// signal that ends the program) or never end, and a link that goes round in
// a loop opens nothing. Every reader of them opens through here, which
// reads only regular files (or links to one).
namespace RegularFile {

enum class Kind { Regular, Missing, Directory, Special, LinkLoop, Unreadable };

// What `path` is, found without blocking and without reading it.
Kind kindOf(const QString& path);

// Opens `file` for reading at `path` when it is a regular file, never
// waiting on what is not one; false otherwise, with `kind` (when given)
// saying what it is and errno why it could not be opened.
bool open(QFile& file, const QString& path, Kind* kind = nullptr);

// The message for `path`, which is of `kind`: "Cannot open file" for what is
// missing, unreadable or a folder, and a message naming what it is for a
// special file or a link loop.
AppError refusal(const QString& path, Kind kind);

// Opens as open() does, throwing refusal() when it cannot.
void openOrThrow(QFile& file, const QString& path);

}
