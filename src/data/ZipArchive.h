#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <utility>

struct zip; // libzip's archive

// The zip containers of .xlsx and .ods workbooks, through libzip (whose names
// do not clash with the minizip that libxlsxwriter uses).
namespace data::zip {

// An archive open for reading.
class Archive {
public:
    explicit Archive(const QString& path);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    bool isOpen() const { return m_zip != nullptr; }
    bool contains(const QString& name) const;
    // The member uncompressed as it is read, or nullptr when it is missing.
    std::unique_ptr<QIODevice> member(const QString& name) const;

private:
    ::zip* m_zip = nullptr;
};

// Writes the members to `path` in their order, the first one stored without
// compression when `firstStored` (as OpenDocument wants its media type);
// false when it cannot.
bool write(const QString& path, const QVector<std::pair<QString, QByteArray>>& members, bool firstStored);

}
