#pragma once
#include <QFile>
#include <QString>

// Writes a file so that a failure or a crash at any moment leaves either what
// had the name before or the whole new file, never a part: the contents go to
// a temporary file beside the target, reach the disk, and only then take the
// target's name in one step, after which the folder's names reach the disk
// too. Every step but the writing itself goes through the FileSystem seam.
class SafeWrite {
public:
    enum class Mode {
        Replace,           // the new file takes the name, from a link there too
        ReplaceLinkTarget, // a link there is kept, and the file it leads to replaced
        CreateOnly,        // nothing with the name, not even a link that leads nowhere, is replaced
    };

    // `temporaryName` names the temporary file beside the target; a leftover
    // of it from an earlier attempt is removed. Empty: a name of its own that
    // nothing else uses.
    explicit SafeWrite(const QString& target, Mode mode = Mode::ReplaceLinkTarget, const QString& temporaryName = {});
    // Removes the temporary file unless it was committed.
    ~SafeWrite();
    SafeWrite(const SafeWrite&) = delete;
    SafeWrite& operator=(const SafeWrite&) = delete;

    // The file whose name the new one takes (the link's target with
    // ReplaceLinkTarget).
    const QString& target() const { return m_target; }
    // Where the contents go, for a writer that opens files by their path.
    const QString& temporaryPath() const { return m_temporary; }

    // The temporary file, made anew (never through a link) and open for
    // writing; nullptr when it cannot be made.
    QFileDevice* open();
    // The new file is no more open than `path` (the database a backup
    // copies): read and write permissions missing there are taken away.
    void keepNoMoreOpenThan(const QString& path) { m_limit = path; }
    // The new file gets these permissions (0600 for a file that names a
    // secret's place), whatever the replaced one had.
    void setPermissions(unsigned mode) { m_exactMode = int(mode); }
    // Gives the temporary file the target's name once its contents are on the
    // disk, with the permissions of the file it replaces (see keepPermissions). False when a step fails (a short write
    // included); the target is then as it was and the temporary file gone.
    bool commit();

private:
    void abandon();

    QString m_target;
    QString m_temporary;
    Mode m_mode;
    QFile m_file;
    QString m_limit;
    int m_exactMode = -1;
    bool m_done = false;
};

// Gives `replacement`, which is about to take the place of `replaced`, the
// permissions of `replaced` (its own when nothing is there), less those that
// `limit` lacks when one is named: a file that replaces another is never
// more open than it, and a copy of the database never more open than the
// database. False when they cannot be set.
bool keepPermissions(const QString& replaced, const QString& replacement, const QString& limit = {});

// Writes `bytes` as the whole of the file `path`; false when it cannot.
bool writeWholeFile(const QString& path, const QByteArray& bytes,
                    SafeWrite::Mode mode = SafeWrite::Mode::ReplaceLinkTarget);

// The same, throwing cannotCreateFile when it cannot.
void writeFileSafely(const QString& path, const QByteArray& bytes);

// Copies `source` over `destination` (a link there is replaced itself),
// keeping the permissions of the file replaced, and the copy no more open
// than `source`; false when it fails.
bool copyReplacing(const QString& source, const QString& destination);

// Copies `source` to `destination`, where nothing has the name, whole or not
// at all; false when it fails or something took the name.
bool copyCreating(const QString& source, const QString& destination);

// The temporary name copyReplacing and copyCreating use beside `destination`.
QString partialCopyName(const QString& destination);
