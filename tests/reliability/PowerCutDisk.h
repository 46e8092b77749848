#pragma once
// A model of a disk that loses power: what the program wrote to its cellar's
// files and what it synced, recorded through an SQLite file layer of the
// tests and through the program's file-system seam, so that at any moment
// the files a power cut would leave can be written out.
#include "core/FileSystem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class PowerCutDisk : public FileSystem {
public:
    enum class Event { Create, Write, Truncate, Sync, Rename, Remove, SyncFolder };
    enum class Cut {
        Clean,     // every write not synced is lost
        Torn,      // and the last one of them reached the disk in part
        Scattered, // but some of them reached the disk, in no order
    };

    // Records the files of `folder` whose names start with "enocell", as they
    // are on the disk now (all of it taken as synced), from here on.
    explicit PowerCutDisk(const QString& folder);
    ~PowerCutDisk() override;
    PowerCutDisk(const PowerCutDisk&) = delete;
    PowerCutDisk& operator=(const PowerCutDisk&) = delete;

    // Told before each recorded operation reaches the disk.
    std::function<void(Event)> beforeEvent;

    // The files a power cut at this moment would leave, by name; `keeps`
    // tells for each unsynced write of a scattered cut whether it reached
    // the disk.
    QMap<QString, QByteArray> filesAfterCut(Cut cut, const std::function<bool()>& keeps = {}) const;
    // Whether some write since the last sync could be torn.
    bool hasUnsyncedWrite() const;

    // The program's file-system seam, recording.
    bool copy(const QString& from, const QString& to) override;
    bool rename(const QString& from, const QString& to) override;
    bool remove(const QString& path) override;
    bool sync(const QString& path) override;
    bool syncFolder(const QString& path) override;

    // Used by the SQLite file layer.
    struct Node;
    bool tracks(const QString& path) const;
    std::shared_ptr<Node> opened(const QString& path);
    void wrote(const std::shared_ptr<Node>& node, qint64 offset, const QByteArray& bytes);
    void truncated(const std::shared_ptr<Node>& node);
    void synced(const std::shared_ptr<Node>& node, bool folderToo);
    void removed(const QString& path, bool folderSynced);
    void event(Event e)
    {
        if (beforeEvent)
            beforeEvent(e);
    }

private:
    QString nameOf(const QString& path) const;
    QByteArray onDisk(const QString& name) const;

    QString m_folder;
    // What the folder's names are now, and what of them has reached the disk.
    QHash<QString, std::shared_ptr<Node>> m_current, m_durable;
    std::shared_ptr<Node> m_lastWritten;
};

struct PowerCutDisk::Node {
    QString name;      // its name now ("" once removed)
    QByteArray synced; // its contents as of its last sync
    // The last write since then, which a torn cut leaves in part.
    qint64 lastOffset = -1;
    QByteArray lastBytes;
    // Every write since then, in order, which a scattered cut keeps some of.
    QList<std::pair<qint64, QByteArray>> unsynced;
};
