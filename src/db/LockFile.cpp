/*
 * Marks a database as in use through a lock on a file. acquire waits for a shared lock and
 * acquireAlone tries for the exclusive one; both go through take, which opens the file, locks it
 * and checks that its name still leads to the same file. m_fd keeps one descriptor, so a second
 * take needs a release first.
 */
#include "db/LockFile.h"

#include "core/Errors.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

bool lockRange(int fd, short type)
{
    // The braces zero l_pid, which these locks require to be 0.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    // Open-file-description locks: two databases of one process don't share them.
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}

LockFile::LockFile(QString path) : m_path(std::move(path)) {}

LockFile::~LockFile() { release(); }

void LockFile::acquire() { take(F_RDLCK, true); }

bool LockFile::acquireAlone() { return take(F_WRLCK, false); }

bool LockFile::take(short type, bool wait)
{
    const QByteArray native = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            throw AppError(UserText("[ERR_DB_BLOCCO_CREAZIONE]", "its lock file %1 cannot be made: %2",
                                    {m_path, QString::fromLocal8Bit(std::strerror(errno))}));
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
            // close may change errno, so it is kept first.
            const int error = errno;
            ::close(fd);
            if (!wait && (error == EAGAIN || error == EACCES))
                return false; // held by somebody else
            throw AppError(UserText("[ERR_DB_BLOCCO]", "its lock file %1 cannot be locked: %2",
                                    {m_path, QString::fromLocal8Bit(std::strerror(error))}));
        }
        // The last user may have removed the file between our open and our lock.
        struct stat held {
        }, named{};
        if (fstat(fd, &held) == 0 && stat(native.constData(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    throw AppError(
        UserText("[ERR_DB_BLOCCO_INSTABILE]", "its lock file %1 cannot be made: it keeps being removed", {m_path}));
}

void LockFile::release()
{
    if (m_fd < 0)
        return;
    // The exclusive lock is granted when no other user holds one. The file is removed before the
    // close: a user waiting on the old file then gets its lock, finds in take that the name is
    // gone, and opens a new one.
    if (lockRange(m_fd, F_WRLCK))
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

}
