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
    // writing; nullptr when it cannot be made. A replaced file's permissions
    // carry over to it.
    QFileDevice* open();
    // Gives the temporary file the target's name once its contents are on the
    // disk. False when a step fails (a short write included); the target is
    // then as it was and the temporary file gone.
    bool commit();

private:
    void abandon();

    QString m_target;
    QString m_temporary;
    Mode m_mode;
    QFile m_file;
    bool m_done = false;
};

// Writes `bytes` as the whole of the file `path`; false when it cannot.
bool writeWholeFile(const QString& path, const QByteArray& bytes,
                    SafeWrite::Mode mode = SafeWrite::Mode::ReplaceLinkTarget);

// The same, throwing cannotCreateFile when it cannot.
void writeFileSafely(const QString& path, const QByteArray& bytes);

// Copies `source` over `destination` (a link there is replaced itself);
// false when it fails.
bool copyReplacing(const QString& source, const QString& destination);

// The temporary name copyReplacing uses beside `destination`.
QString partialCopyName(const QString& destination);
