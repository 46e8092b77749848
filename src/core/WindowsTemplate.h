#pragma once
#include <QByteArray>
#include <QString>

// The file name of the template `name`: with the ".frf" extension (in any
// case) as given, or with it added.
QString withTemplateExtension(const QString& name);

// Templates of the Windows program's report engine, in a format of its own
// that this engine cannot read. Ours are XML, so such a file is told by its
// first bytes. The conversion never changes or removes one: it renames it
// beside itself, "carta.frf" becoming "carta.old.frf", so that a printout of
// ours can take its place and the file can still be redrawn from.
namespace WindowsTemplate {

// True when the bytes do not begin as XML does (a byte-order mark and blanks
// aside). Empty or blank bytes are no template of anybody's.
bool startsLikeOne(const QByteArray& head);
// The same for the first bytes of the file; false when it cannot be read.
bool isOne(const QString& path);

// Where the conversion keeps the file at `path`: "carta.old.frf" for
// "carta.frf", "giornale.old.FRF" for "giornale.FRF", then with "_2", "_3"...
// for the next free names.
QString keptName(const QString& path, int attempt = 1);
// The kept first copy of the template `path` (in any case); empty when none.
QString keptCopyOf(const QString& path);

}
