/*
 * Blocks writing to a folder by taking away its write permission and, for root, whom permissions
 * do not stop, by setting the immutable attribute. The constructor then asks the system whether
 * writing is still possible; the destructor undoes both steps.
 */
#include "ReadOnlyFolder.h"

#include <QFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}

ReadOnlyFolder::ReadOnlyFolder(QString path) : m_path(std::move(path))
{
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() == 0)
        m_immutable = setImmutable(m_path, true);
    m_held = ::access(QFile::encodeName(m_path).constData(), W_OK) != 0;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // The attribute goes first: while a folder is immutable, its permissions cannot be changed.
    if (m_immutable)
        setImmutable(m_path, false);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
