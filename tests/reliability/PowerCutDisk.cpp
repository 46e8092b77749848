/*
 * Keeps a model of what a disk holds for the database files of one folder, and works out which
 * files a power cut would leave. Changes arrive in two ways: SQLite's through a recording VFS that
 * wraps the default one, the program's own through the FileSystem functions. Both raise an event
 * before the real operation. The model separates content from names: a node carries a file's last
 * synced bytes and the writes since, while two maps hold the names as they are now and as of the
 * last folder sync. filesAfterCut joins the durable names with that content.
 */
#include "PowerCutDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// The one object that records at present, or null. The VFS outlives it, so the callbacks check
// this pointer and just pass calls on when it is null.
PowerCutDisk* recording = nullptr;
sqlite3_vfs* realVfs = nullptr;
// SQLite keeps pointers to this and to the method table after registration, so both are static and
// last as long as the process.
sqlite3_vfs recordingVfs;
sqlite3_io_methods recordingMethods;

// An SQLite file of the recording layer: the real file follows it in the
// same allocation.
struct RecordingFile {
    // Has to come first: SQLite knows the file by the address of this member, and the casts below
    // turn it back into a RecordingFile.
    sqlite3_file base;
    sqlite3_file* real;
    // A pointer to a shared_ptr, because SQLite hands over raw memory in which no constructor
    // runs; vfsOpen creates it and fileClose deletes it.
    std::shared_ptr<PowerCutDisk::Node>* node; // null for a file not recorded
    bool syncFolderOnFirstSync;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<RecordingFile*>(f)->real; }

// Null also once recording has ended, since a connection can stay open longer than the
// PowerCutDisk.
RecordingFile* recorded(sqlite3_file* f)
{
    auto* file = reinterpret_cast<RecordingFile*>(f);
    return file->node && recording ? file : nullptr;
}

int fileClose(sqlite3_file* f)
{
    auto* file = reinterpret_cast<RecordingFile*>(f);
    delete file->node;
    file->node = nullptr;
    return file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
}

int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}

int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (RecordingFile* file = recorded(f)) {
        // The event comes while the disk is still as it was before the write. The bytes are then
        // copied, as the buffer belongs to SQLite.
        recording->event(PowerCutDisk::Event::Write);
        recording->wrote(*file->node, offset, QByteArray(static_cast<const char*>(buffer), amount));
    }
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}

int fileTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (RecordingFile* file = recorded(f)) {
        recording->event(PowerCutDisk::Event::Truncate);
        recording->truncated(*file->node);
    }
    return real(f)->pMethods->xTruncate(real(f), size);
}

int fileSync(sqlite3_file* f, int flags)
{
    RecordingFile* file = recorded(f);
    if (file)
        recording->event(PowerCutDisk::Event::Sync);
    // The model changes after the real sync and just if it succeeded; a failed one gives no
    // promise about the content.
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    if (file && rc == SQLITE_OK) {
        // The system's layer syncs the folder too at a new journal's first sync.
        recording->synced(*file->node, file->syncFolderOnFirstSync);
        file->syncFolderOnFirstSync = false;
    }
    return rc;
}

// These calls pass straight on, with the inner file in place of f, because the system's methods
// expect their own structure.
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int fileLock(sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); }
int fileUnlock(sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); }
int fileCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int fileSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int fileDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int fileShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p)
{
    return real(f)->pMethods->xUnfetch(real(f), offset, p);
}

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<RecordingFile*>(f);
    // The inner file starts right behind this one, in the room that szOsFile reserves.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    file->node = nullptr;
    file->syncFolderOnFirstSync = false;
    const QString path = name ? QString::fromUtf8(name) : QString();
    const bool tracked = recording && name && recording->tracks(path);
    // Has to be asked before xOpen, which may create the file.
    const bool creates = tracked && !QFileInfo::exists(path) && (flags & SQLITE_OPEN_CREATE);
    if (creates)
        recording->event(PowerCutDisk::Event::Create);
    const int rc = realVfs->xOpen(realVfs, name, file->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so the wrapper shows
    // methods exactly when the inner file has some.
    f->pMethods = file->real->pMethods ? &recordingMethods : nullptr;
    if (rc == SQLITE_OK && tracked) {
        file->node = new std::shared_ptr<PowerCutDisk::Node>(recording->opened(path));
        file->syncFolderOnFirstSync = (flags & SQLITE_OPEN_CREATE)
                                      && (flags
                                          & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL));
    }
    return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncFolder)
{
    const QString path = QString::fromUtf8(name);
    const bool tracked = recording && recording->tracks(path);
    if (tracked)
        recording->event(PowerCutDisk::Event::Remove);
    const int rc = realVfs->xDelete(realVfs, name, syncFolder);
    if (tracked && rc == SQLITE_OK)
        recording->removed(path, syncFolder != 0);
    return rc;
}

void registerRecordingVfs()
{
    // A second pass would find the recording VFS as the default and wrap it in itself, and its
    // calls would recurse without end.
    if (realVfs)
        return;
    realVfs = sqlite3_vfs_find(nullptr);
    // The copy keeps the system's functions for whatever is not replaced below.
    recordingVfs = *realVfs;
    recordingVfs.zName = "power-cut-recording";
    recordingVfs.szOsFile = int(sizeof(RecordingFile)) + realVfs->szOsFile;
    recordingVfs.xOpen = vfsOpen;
    recordingVfs.xDelete = vfsDelete;
    recordingMethods = sqlite3_io_methods{3,
                                          fileClose,
                                          fileRead,
                                          fileWrite,
                                          fileTruncate,
                                          fileSync,
                                          fileSize,
                                          fileLock,
                                          fileUnlock,
                                          fileCheckReservedLock,
                                          fileControl,
                                          fileSectorSize,
                                          fileDeviceCharacteristics,
                                          fileShmMap,
                                          fileShmLock,
                                          fileShmBarrier,
                                          fileShmUnmap,
                                          fileFetch,
                                          fileUnfetch};
    // The default for every connection opened from now on, the program's own
    // included; files outside the recorded folder pass straight through.
    sqlite3_vfs_register(&recordingVfs, 1);
}

}

PowerCutDisk::PowerCutDisk(const QString& folder) : m_folder(QFileInfo(folder).canonicalFilePath())
{
    registerRecordingVfs();
    for (const QString& name : QDir(m_folder).entryList({"enocell*"}, QDir::Files)) {
        auto node = std::make_shared<Node>();
        node->name = name;
        // What is there at the start counts as durable, content and names alike.
        node->synced = onDisk(name);
        m_current.insert(name, node);
    }
    // The maps share their nodes, so a sync of a file counts under its old name as well as its new
    // one.
    m_durable = m_current;
    recording = this;
    FileSystem::install(this);
}

PowerCutDisk::~PowerCutDisk()
{
    FileSystem::install(nullptr);
    recording = nullptr;
}

// The folder is made canonical and not the file, since canonicalFilePath is empty for a file that
// does not exist yet.
bool PowerCutDisk::tracks(const QString& path) const
{
    const QFileInfo info(path);
    return info.fileName().startsWith(QLatin1String("enocell"))
           && QFileInfo(info.absolutePath()).canonicalFilePath() == m_folder;
}

QString PowerCutDisk::nameOf(const QString& path) const { return QFileInfo(path).fileName(); }

QByteArray PowerCutDisk::onDisk(const QString& name) const
{
    QFile f(m_folder + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::shared_ptr<PowerCutDisk::Node> PowerCutDisk::opened(const QString& path)
{
    const QString name = nameOf(path);
    // A new name goes into m_current alone; until a folder sync, a cut loses the file even if its
    // content was synced.
    auto& node = m_current[name];
    if (!node) {
        node = std::make_shared<Node>();
        node->name = name;
    }
    return node;
}

void PowerCutDisk::wrote(const std::shared_ptr<Node>& node, qint64 offset, const QByteArray& bytes)
{
    node->lastOffset = offset;
    node->lastBytes = bytes;
    node->unsynced.append({offset, bytes});
    m_lastWritten = node;
}

void PowerCutDisk::truncated(const std::shared_ptr<Node>& node)
{
    // What was written before a truncation is not told apart from what it cut.
    node->lastOffset = -1;
    node->lastBytes.clear();
    // The synced bytes stay, so a cut before the next sync brings back the content from before the
    // truncation.
    node->unsynced.clear();
    m_lastWritten.reset();
}

void PowerCutDisk::synced(const std::shared_ptr<Node>& node, bool folderToo)
{
    node->synced = onDisk(node->name);
    node->lastOffset = -1;
    node->lastBytes.clear();
    node->unsynced.clear();
    if (m_lastWritten == node)
        m_lastWritten.reset();
    if (folderToo)
        m_durable = m_current;
}

void PowerCutDisk::removed(const QString& path, bool folderSynced)
{
    // Without a folder sync m_durable can still hold the node, and after a cut the file is back
    // with its synced content.
    if (auto node = m_current.take(nameOf(path)))
        node->name.clear();
    if (folderSynced)
        m_durable = m_current;
}

bool PowerCutDisk::copy(const QString& from, const QString& to)
{
    if (!tracks(to))
        return FileSystem::copy(from, to);
    event(Event::Create);
    if (!FileSystem::copy(from, to))
        return false;
    auto node = opened(to);
    // The copy counts as one unsynced write from offset 0; it takes sync for the content and
    // syncFolder for the name to last.
    wrote(node, 0, onDisk(nameOf(to)));
    return true;
}

bool PowerCutDisk::rename(const QString& from, const QString& to)
{
    if (!tracks(to))
        return FileSystem::rename(from, to);
    event(Event::Rename);
    if (!FileSystem::rename(from, to))
        return false;
    // Just the current names change. Until syncFolder, a cut still finds the files under the names
    // of the last folder sync, the replaced one included.
    if (auto replaced = m_current.take(nameOf(to)))
        replaced->name.clear();
    if (auto node = m_current.take(nameOf(from))) {
        node->name = nameOf(to);
        m_current.insert(node->name, node);
    }
    return true;
}

bool PowerCutDisk::remove(const QString& path)
{
    if (!tracks(path))
        return FileSystem::remove(path);
    event(Event::Remove);
    if (!FileSystem::remove(path))
        return false;
    removed(path, false);
    return true;
}

bool PowerCutDisk::sync(const QString& path)
{
    if (!tracks(path))
        return FileSystem::sync(path);
    event(Event::Sync);
    if (!FileSystem::sync(path))
        return false;
    if (auto node = m_current.value(nameOf(path)))
        synced(node, false);
    return true;
}

bool PowerCutDisk::syncFolder(const QString& path)
{
    if (QFileInfo(path).canonicalFilePath() != m_folder)
        return FileSystem::syncFolder(path);
    event(Event::SyncFolder);
    if (!FileSystem::syncFolder(path))
        return false;
    // Names become durable here, contents do not: a new file that was not synced itself comes back
    // empty.
    m_durable = m_current;
    return true;
}

bool PowerCutDisk::hasUnsyncedWrite() const { return m_lastWritten && !m_lastWritten->lastBytes.isEmpty(); }

QMap<QString, QByteArray> PowerCutDisk::filesAfterCut(Cut cut, const std::function<bool()>& keeps) const
{
    auto put = [](QByteArray& bytes, qint64 offset, const QByteArray& piece) {
        // A piece beyond the end leaves zeros in the gap: 512 bytes at offset 1024 of a 100-byte
        // file give 1536 bytes, with zeros from 100 to 1023.
        if (bytes.size() < offset + piece.size())
            bytes.resize(offset + piece.size(), '\0');
        bytes.replace(offset, piece.size(), piece);
    };
    QMap<QString, QByteArray> files;
    for (auto it = m_durable.cbegin(); it != m_durable.cend(); ++it) {
        QByteArray bytes = it.value()->synced;
        // Each unsynced write survives or is lost on its own, as keeps() decides; the survivors go
        // on in the order written, so a later one covers an earlier.
        if (cut == Cut::Scattered && keeps)
            for (const auto& [offset, written] : it.value()->unsynced)
                if (keeps())
                    put(bytes, offset, written);
        if (cut == Cut::Torn && it.value() == m_lastWritten && hasUnsyncedWrite()) {
            // The first sectors of the write reached the disk, the rest not.
            const QByteArray& written = m_lastWritten->lastBytes;
            // Half the write, rounded down to whole 512-byte sectors but at least one: 4096 bytes
            // keep 2048, 1000 keep 512. A write shorter than a sector is kept whole by left().
            const qsizetype part = std::max<qsizetype>(512, written.size() / 2 / 512 * 512);
            const QByteArray piece = written.left(part);
            put(bytes, m_lastWritten->lastOffset, piece);
        }
        files.insert(it.key(), bytes);
    }
    return files;
}
