/*
 * Tells foreign templates from XML by their first visible byte and works out the names under which
 * they are kept; it renames nothing itself.
 */
#include "core/WindowsTemplate.h"

#include "core/FileNames.h"
#include "core/RegularFile.h"

#include <QFile>
#include <QFileInfo>

QString withTemplateExtension(const QString& name)
{
    if (QFileInfo(name).suffix().compare(QLatin1String("frf"), Qt::CaseInsensitive) == 0)
        return name;
    return name + QLatin1String(".frf");
}

namespace WindowsTemplate {

bool startsLikeOne(const QByteArray& head)
{
    // Skips the three bytes of a UTF-8 byte-order mark, which would otherwise be taken for the
    // first visible byte.
    qsizetype at = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < head.size()
           && (head.at(at) == ' ' || head.at(at) == '\t' || head.at(at) == '\r' || head.at(at) == '\n'))
        ++at;
    return at < head.size() && head.at(at) != '<';
}

bool isOne(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path))
        return false;
    return startsLikeOne(file.read(256));
}

QString keptName(const QString& path, int attempt)
{
    const QFileInfo info(path);
    const QString mark = attempt <= 1 ? QStringLiteral(".old") : QStringLiteral(".old_%1").arg(attempt);
    const QString suffix = info.suffix();
    const QString name = suffix.isEmpty() ? info.fileName() + mark
                                          : info.completeBaseName() + mark + QLatin1Char('.') + suffix;
    // Cut from the path as given, so a relative path stays relative: "forms/carta.frf" with
    // attempt 2 gives "forms/carta.old_2.frf".
    const QString folder = path.left(path.size() - info.fileName().size());
    return folder + name;
}

QString keptCopyOf(const QString& path)
{
    const QString kept = FileNames::resolveCase(keptName(path));
    return QFileInfo(kept).isFile() ? kept : QString();
}

}
