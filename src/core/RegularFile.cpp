/*
 * Tells what kind of thing a path names and opens it only when it is a regular file. open() asks
 * kindOf() first, then repeats the test on the descriptor it got, because the path may name
 * something else by then. openOrThrow() turns the kind found into the exception that refusal()
 * words.
 */
#include "core/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {
namespace {

Kind kindOfStatus(const struct stat& status)
{
    if (S_ISREG(status.st_mode))
        return Kind::Regular;
    return S_ISDIR(status.st_mode) ? Kind::Directory : Kind::Special;
}

Kind kindOfError(int error)
{
    if (error == ELOOP)
        return Kind::LinkLoop;
    return error == ENOENT || error == ENOTDIR ? Kind::Missing : Kind::Unreadable;
}

}

Kind kindOf(const QString& path)
{
    struct stat status {};
    // stat() follows links, so a link to a regular file counts as Regular, and one that points
    // nowhere as Missing.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return kindOfError(errno);
    return kindOfStatus(status);
}

bool open(QFile& file, const QString& path, Kind* kind)
{
    Kind found = kindOf(path);
    // Checked again on what was opened, which O_NONBLOCK keeps from waiting
    // on a FIFO put there in between.
    int fd = -1;
    if (found == Kind::Regular) {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status {};
        if (fd < 0)
            found = kindOfError(errno);
        else if (::fstat(fd, &status) != 0)
            found = Kind::Unreadable;
        else
            found = kindOfStatus(status);
        // O_NONBLOCK matters only while opening and is cleared before anything is read. Once the
        // QFile has opened the descriptor it closes it itself, so fd is set to -1 to keep the
        // close below from doing it a second time.
        if (found == Kind::Regular) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            file.setFileName(path);
            if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                found = Kind::Unreadable;
            else
                fd = -1;
        }
    }
    // close() may change errno, which callers read for the reason of a failed open.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    errno = error;
    if (kind)
        *kind = found;
    return found == Kind::Regular;
}

AppError refusal(const QString& path, Kind kind)
{
    switch (kind) {
    case Kind::Special:
        return AppError(
            UserText("[ERR_FILE_SPECIALE]",
                     "%1 is not an ordinary file but a pipe, a device or a socket: Enocell does not read it", {path}));
    case Kind::LinkLoop:
        return AppError(UserText("[ERR_FILE_LINK_CICLICO]",
                                 "%1 is a symbolic link that leads round in a loop, to no file", {path}));
    default: return cannotOpenFile(path);
    }
}

void openOrThrow(QFile& file, const QString& path)
{
    Kind kind = Kind::Regular;
    if (!open(file, path, &kind))
        throw refusal(path, kind);
}

}
