/*
 * Fills a temporary file in the target's own folder and renames it into place. The constructor
 * settles both paths, the contents arrive through open() or are put at temporaryPath() by path,
 * and commit() then sets permissions, syncs, renames and syncs the folder, in that order. m_done
 * marks the end, by commit() or abandon(), and tells the destructor whether a temporary file may
 * be left to remove.
 */
#include "core/SafeWrite.h"

#include "core/Errors.h"
#include "core/FileSystem.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <sys/stat.h>

namespace {

bool present(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows a link and is false when it leads nowhere, so links are asked about
    // separately.
    return info.exists() || info.isSymLink();
}

// The file a chain of links ends at, or `path` itself when it is no link (or
// the chain goes round).
QString followLinks(const QString& path)
{
    QFileInfo info(path);
    // Forty hops bound a chain that goes round; a link that leads nowhere ends at its missing
    // target, which is then the name written.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

QString freshName(const QString& folder, const QString& fileName)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        QString name = fileName + QLatin1Char('.');
        // sizeof counts the closing NUL: 63 - 1 gives a bound of 62, so the index runs from 0 to
        // 61.
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        const QString path = folder + QLatin1Char('/') + name;
        if (!present(path))
            return path;
    }
}

}

SafeWrite::SafeWrite(const QString& target, Mode mode, const QString& temporaryName)
    : m_target(mode == Mode::ReplaceLinkTarget ? followLinks(target) : target), m_mode(mode)
{
    const QFileInfo info(m_target);
    // Taken after any link is followed, so the temporary file sits beside the name it will take: a
    // rename cannot cross file systems.
    const QString folder = info.absolutePath();
    if (temporaryName.isEmpty()) {
        m_temporary = freshName(folder, info.fileName());
    } else {
        m_temporary = folder + QLatin1Char('/') + temporaryName;
        // open() refuses a name that exists, so a leftover has to go first.
        if (present(m_temporary))
            FileSystem::current().remove(m_temporary);
    }
    m_file.setFileName(m_temporary);
}

SafeWrite::~SafeWrite()
{
    if (!m_done)
        abandon();
}

void SafeWrite::abandon()
{
    m_file.close();
    if (present(m_temporary))
        FileSystem::current().remove(m_temporary);
    m_done = true;
}

QFileDevice* SafeWrite::open()
{
    // Made anew: a name that exists, a link above all, is never written through.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return nullptr;
    return &m_file;
}

bool SafeWrite::commit()
{
    if (m_done)
        return false;
    if (m_file.isOpen()) {
        // write() may only have buffered the bytes, so a full disk can first show at this flush;
        // close() would not report it. Skipped when the contents were written by path.
        const bool written = m_file.flush() && m_file.error() == QFileDevice::NoError;
        m_file.close();
        if (!written) {
            abandon();
            return false;
        }
    }
    // Settled before the rename, while the file still has its temporary name. An exact mode
    // bypasses both the replaced file and m_limit.
    const bool permitted = m_exactMode >= 0
                               ? ::chmod(QFile::encodeName(m_temporary).constData(), mode_t(m_exactMode)) == 0
                               : keepPermissions(m_mode == Mode::CreateOnly ? QString() : m_target, m_temporary,
                                                 m_limit);
    if (!permitted) {
        abandon();
        return false;
    }
    FileSystem& fs = FileSystem::current();
    // Renamed only once its bytes are on the disk: a rename that reached the
    // disk before the data would leave an empty or partial file in the old
    // one's place after a power cut.
    const bool placed = fs.sync(m_temporary)
                        && (m_mode == Mode::CreateOnly ? fs.renameWithoutReplacing(m_temporary, m_target)
                                                       : fs.rename(m_temporary, m_target));
    if (!placed) {
        abandon();
        return false;
    }
    m_done = true;
    fs.syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

bool keepPermissions(const QString& replaced, const QString& replacement, const QString& limit)
{
    constexpr mode_t kPermissionBits = 0777;
    struct stat status {};
    const QByteArray path = QFile::encodeName(replacement);
    if (::stat(path.constData(), &status) != 0)
        return false;
    mode_t mode = status.st_mode & kPermissionBits;
    if (!replaced.isEmpty() && ::stat(QFile::encodeName(replaced).constData(), &status) == 0)
        mode = status.st_mode & kPermissionBits;
    // With 0664 on the replaced file and 0640 on the limit, 0664 & 0640 leaves 0640.
    if (!limit.isEmpty() && ::stat(QFile::encodeName(limit).constData(), &status) == 0)
        mode &= status.st_mode;
    return ::chmod(path.constData(), mode) == 0;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, SafeWrite::Mode mode)
{
    SafeWrite out(path, mode);
    QFileDevice* file = out.open();
    return file && file->write(bytes) == bytes.size() && out.commit();
}

void writeFileSafely(const QString& path, const QByteArray& bytes)
{
    if (!writeWholeFile(path, bytes))
        throw cannotCreateFile(path);
}

QString partialCopyName(const QString& destination) { return destination + QStringLiteral(".copying"); }

bool copyReplacing(const QString& source, const QString& destination)
{
    SafeWrite out(destination, SafeWrite::Mode::Replace, QFileInfo(partialCopyName(destination)).fileName());
    out.keepNoMoreOpenThan(source);
    // The copy is made by path, so m_file stays closed; if it fails, commit() is not reached and
    // the destructor clears up.
    return FileSystem::current().copy(source, out.temporaryPath()) && out.commit();
}

bool copyCreating(const QString& source, const QString& destination)
{
    SafeWrite out(destination, SafeWrite::Mode::CreateOnly, QFileInfo(partialCopyName(destination)).fileName());
    return FileSystem::current().copy(source, out.temporaryPath()) && out.commit();
}
