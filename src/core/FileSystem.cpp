/*
 * Carries out the file operations with Qt and POSIX calls, reporting failure as false, and holds
 * the process-wide pointer that current() consults on each call. An installed object is not owned,
 * so it must outlive its use here.
 */
#include "core/FileSystem.h"

#include "core/FileNames.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

FileSystem realFileSystem;
FileSystem* installed = nullptr;

// A read-only descriptor is enough, since fsync flushes the file's data whichever descriptor wrote
// it. O_DIRECTORY in the flags makes the open fail when the path is not a folder.
bool syncDescriptor(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}

bool FileSystem::copy(const QString& from, const QString& to) { return QFile::copy(from, to); }

bool FileSystem::rename(const QString& from, const QString& to)
{
    // QFile::rename refuses to replace an existing file; the system's rename
    // replaces it atomically.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool FileSystem::renameWithoutReplacing(const QString& from, const QString& to)
{
    return FileNames::renameWithoutReplacing(from, to);
}

bool FileSystem::remove(const QString& path) { return QFile::remove(path); }

bool FileSystem::sync(const QString& path) { return syncDescriptor(path, O_RDONLY); }

bool FileSystem::syncFolder(const QString& path) { return syncDescriptor(path, O_RDONLY | O_DIRECTORY); }

FileSystem& FileSystem::current() { return installed ? *installed : realFileSystem; }

void FileSystem::install(FileSystem* fileSystem) { installed = fileSystem; }
