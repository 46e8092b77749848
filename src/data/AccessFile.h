#pragma once
#include "core/Errors.h"
#include "data/AccessSource.h"

namespace jet {

AppError notAnAccessDatabase(const QString& path);

// True when the file begins with the header of an Access database (Jet 3,
// Jet 4 or ACE), whatever its name.
bool hasAccessHeader(const QString& path);

// An Access database read through mdbtools' libmdb. Texts come as the file
// stores them (Jet 4 in UTF-16, Jet 3 in the Windows code page), converted to
// Unicode by the library; numbers and dates are read as their stored bits.
// Tables it hands out must be released before it is.
class AccessFile : public Source {
public:
    // Throws AppError for a file that is no Access database or cannot be read.
    explicit AccessFile(const QString& path);
    ~AccessFile() override;
    AccessFile(const AccessFile&) = delete;
    AccessFile& operator=(const AccessFile&) = delete;

    QString fileName() const override { return m_path; }
    QStringList tableNames() const override { return m_tables; }
    std::unique_ptr<SourceTable> table(const QString& name) override;

private:
    QString m_path;
    void* m_handle = nullptr; // MdbHandle*, kept out of this header with the library's
    QStringList m_tables;
    QVector<void*> m_entries; // MdbCatalogEntry* of each table, owned by the handle
};

}
