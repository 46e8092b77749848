/*
 * Builds a new folder under a hidden name beside its destination and renames it into place in
 * finish(), so the destination does not appear half filled. If finish() has not succeeded, the
 * destructor deletes the work folder with its contents. A folder that exists at construction is
 * used directly, and neither step then touches it.
 */
#include "data/PendingDataDirectory.h"

#include "core/Errors.h"
#include "core/FileNames.h"
#include "core/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <sys/stat.h>

PendingDataDirectory::PendingDataDirectory(const QString& dir) : m_dir(QDir::cleanPath(QDir(dir).absolutePath()))
{
    if (QFileInfo(m_dir).isDir()) {
        m_inPlace = true;
        m_work = m_dir;
        return;
    }
    const QFileInfo info(m_dir);
    if (!QDir().mkpath(info.path()))
        throw cannotCreateFolder(m_dir);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = QLatin1Char('.') + info.fileName() + QStringLiteral(".making-");
        // The array holds 36 characters and a closing zero, so the draw runs from 0 to 35.
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        const QString candidate = QDir(info.path()).filePath(name);
        // Made as mkdir makes a folder, its mode following the umask.
        if (::mkdir(QFile::encodeName(candidate).constData(), 0777) == 0) {
            m_work = candidate;
            return;
        }
        // Only a name already taken is worth another draw; other errors end the attempts.
        if (errno != EEXIST)
            break;
    }
    throw cannotCreateFolder(m_dir);
}

PendingDataDirectory::~PendingDataDirectory()
{
    if (!m_inPlace && !m_finished)
        QDir(m_work).removeRecursively();
}

QString PendingDataDirectory::filePath(const QString& name) const { return QDir(m_work).filePath(name); }

void PendingDataDirectory::finish()
{
    if (m_inPlace || m_finished)
        return;
    if (!FileNames::renameWithoutReplacing(m_work, m_dir)) {
        if (errno == EEXIST || errno == ENOTEMPTY)
            throw AppError(UserText("[ERR_GIA_ESISTENTE]", "%1 already exists; it is left as it is", {m_dir}));
        throw cannotCreateFolder(m_dir);
    }
    m_finished = true;
    // The rename changed an entry of the parent folder, so the parent is what gets synced.
    FileSystem::current().syncFolder(QFileInfo(m_dir).path());
}
