/*
 * Finds files whose names differ from the asked spelling only in case, keeps relative names within
 * a folder, renames without overwriting and proposes dated names for copies. inside() cleans its
 * name and hands it to resolveCase(), which walks the path part by part and asks caseVariant() for
 * a part that is not there as spelled.
 */
#include "core/FileNames.h"

#include "core/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace FileNames {

namespace {

bool present(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone counts as present only through
    // isSymLink().
    return info.exists() || info.isSymLink();
}

// The entry of `dir` named `name` without regard to case; empty when none.
QString caseVariant(const QString& dir, const QString& name)
{
    QString chosen;
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // The listing is unsorted, so the smallest match is kept: of "Rossi.rtf" and "ROSSI.rtf" the
    // second wins, in whatever order the disk gives them.
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && (chosen.isEmpty() || entry < chosen))
            chosen = entry;
    return chosen;
}

}

QString resolveCase(const QString& path)
{
    if (path.isEmpty() || present(path))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QString resolved;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // "/Data/x" splits into "", "Data" and "x": after the empty first part resolved is still
        // empty, and the folder to list is the root.
        const QString folder = i == 0 ? QStringLiteral(".") : resolved.isEmpty() ? QStringLiteral("/") : resolved;
        const auto joined = [&](const QString& name) { return i == 0 ? name : resolved + QLatin1Char('/') + name; };
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || present(joined(part))) {
            resolved = joined(part);
            continue;
        }
        const QString variant = caseVariant(folder, part);
        if (variant.isEmpty()) // nothing can exist below a missing part
            return joined(parts.mid(i).join(QLatin1Char('/')));
        resolved = joined(variant);
    }
    return resolved;
}

}

QString FileNames::inside(const QString& folder, const QString& name)
{
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.trimmed().isEmpty() || QDir::isAbsolutePath(relative))
        return {};
    // Cleaning folds the inner "..": "a/../b" becomes "b" and is accepted, while "a/../../b"
    // becomes "../b" and is refused below.
    const QString clean = QDir::cleanPath(relative);
    if (clean == QLatin1String(".") || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")))
        return {};
    return resolveCase(QDir(folder).filePath(clean));
}

bool FileNames::renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors mean that the call or its flag is not supported here; any other, such as
    // EEXIST, is the final answer.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a second name, then the first one gone.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    if (::unlink(source.constData()) != 0) {
        // The unlink that takes the second name back may change errno, so the first failure is
        // kept for the caller.
        const int error = errno;
        ::unlink(target.constData());
        errno = error;
        return false;
    }
    return true;
}

QString FileNames::savedCopyName(const QString& title, const QString& fallback)
{
    QString base = title;
    base.remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\[\\]\\x00-\\x1f]")));
    base = base.simplified();
    if (base.isEmpty())
        base = fallback;
    return base + QLatin1Char(' ') + Clock::current().now().date().toString(Qt::ISODate);
}
