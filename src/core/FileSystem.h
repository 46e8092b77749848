#pragma once
#include <QString>

// The few file operations on which keeping the database and its backup whole
// depends, through one seam: a test installs a file system that records them
// (what reached the disk and what would be lost by a power cut).
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Copies a file to a name where none exists; false when it fails.
    virtual bool copy(const QString& from, const QString& to);
    // Gives `from` the name `to`, replacing what was there in one step.
    virtual bool rename(const QString& from, const QString& to);
    // The same unless something already has the name `to`.
    virtual bool renameWithoutReplacing(const QString& from, const QString& to);
    virtual bool remove(const QString& path);
    // Waits until the file's contents are on the disk.
    virtual bool sync(const QString& path);
    // Waits until the folder's names (files made, renamed or removed) are on the disk.
    virtual bool syncFolder(const QString& path);

    static FileSystem& current();
    // Installs a file system (not owned); nullptr restores the real one.
    static void install(FileSystem* fileSystem);
};
