#include "data/AccessFile.h"

#include "core/Errors.h"
#include "core/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <vector>

#include <mdbtools.h>

namespace jet {
namespace {

// Bytes 4 to 19 of the first page name the engine that wrote the file; byte
// 20 its version (0 for Jet 3, whose pages are 2 KiB; later ones use 4 KiB).
constexpr int kSignatureOffset = 4;
constexpr int kVersionOffset = 0x14;
const QByteArray kJetSignature("Standard Jet DB\0", 16);
const QByteArray kAceSignature("Standard ACE DB\0", 16);

QByteArray header(const QString& path)
{
    QFile f;
    if (!RegularFile::open(f, path))
        return {};
    return f.read(kVersionOffset + 1);
}

struct TypeInfo {
    ValueKind kind;
    const char* name;
};

TypeInfo typeOf(int columnType)
{
    switch (columnType) {
    case MDB_BOOL: return {ValueKind::YesNo, "Yes/No"};
    case MDB_BYTE: return {ValueKind::WholeNumber, "Byte"};
    case MDB_INT: return {ValueKind::WholeNumber, "Integer"};
    case MDB_LONGINT: return {ValueKind::WholeNumber, "Long Integer"};
    case MDB_MONEY: return {ValueKind::Number, "Currency"};
    case MDB_FLOAT: return {ValueKind::Number, "Single"};
    case MDB_DOUBLE: return {ValueKind::Number, "Double"};
    case MDB_NUMERIC: return {ValueKind::Number, "Decimal"};
    case MDB_DATETIME: return {ValueKind::Date, "Date/Time"};
    case MDB_TEXT: return {ValueKind::Text, "Text"};
    case MDB_MEMO: return {ValueKind::Text, "Memo"};
    case MDB_BINARY: return {ValueKind::Unsupported, "Binary"};
    case MDB_OLE: return {ValueKind::Unsupported, "OLE Object"};
    case MDB_REPID: return {ValueKind::Unsupported, "Replication ID"};
    default: return {ValueKind::Unsupported, "unknown type"};
    }
}

// An Access date: whole days since 30 December 1899 and the time of day as the
// fraction, which is taken without its sign before that day (-1.25 is 29
// December 1899, 6:00). Returned on the program's continuous scale, to the
// second, which is all the old engine keeps.
double continuousDays(double stored)
{
    const double day = std::trunc(stored);
    const double continuous = day + std::fabs(stored - day);
    return std::round(continuous * 86400.0) / 86400.0;
}

class AccessTable : public SourceTable {
public:
    AccessTable(MdbHandle* mdb, MdbCatalogEntry* entry, const QString& fileName, const QString& name) : m_mdb(mdb)
    {
        // Not by name: that reads the catalogue again and frees the one other
        // open tables refer to.
        m_table = mdb_read_table(entry);
        if (!m_table || !mdb_read_columns(m_table))
            throw AppError(UserText("[ERR_ACCESS_TABELLA_ILLEGGIBILE]",
                                    "The table %1 of %2 cannot be read; the file is damaged or incomplete",
                                    {name, fileName}));
        const int count = int(m_table->num_cols);
        m_buffers.resize(count);
        m_lengths.assign(count, 0);
        for (int i = 0; i < count; ++i) {
            const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(m_table->columns, i));
            const TypeInfo type = typeOf(col->col_type);
            m_columns.append({QString::fromUtf8(col->name), type.kind, QString::fromLatin1(type.name)});
            m_buffers[i] = QByteArray(qsizetype(mdb->bind_size), '\0');
            mdb_bind_column(m_table, i + 1, m_buffers[i].data(), &m_lengths[i]);
        }
        mdb_rewind_table(m_table);
    }
    ~AccessTable() override { mdb_free_tabledef(m_table); }

    QVector<SourceColumn> columns() const override { return m_columns; }
    qint64 rowCount() const override { return m_table->num_rows; }
    bool next() override { return mdb_fetch_row(m_table) != 0; }

    QVariant value(int column) const override
    {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(m_table->columns, column));
        const char* bound = m_buffers[column].constData();
        // A yes/no value lives in the row's null bits and is never null.
        if (col->col_type == MDB_BOOL)
            return QVariant(std::strcmp(bound, "1") == 0);
        // The library cannot tell an empty text from a missing one: both are null.
        if (col->cur_value_len == 0)
            return {};
        switch (col->col_type) {
        case MDB_TEXT:
        case MDB_MEMO: return QString::fromUtf8(bound);
        case MDB_BYTE: return qint64(stored<quint8>(col));
        case MDB_INT: return qint64(stored<qint16>(col));
        case MDB_LONGINT: return qint64(stored<qint32>(col));
        case MDB_FLOAT: return double(stored<float>(col));
        case MDB_DOUBLE: return stored<double>(col);
        case MDB_MONEY: return double(stored<qint64>(col)) / 10000.0;
        case MDB_NUMERIC: return QString::fromLatin1(bound).toDouble();
        case MDB_DATETIME: return continuousDays(stored<double>(col));
        default: return {};
        }
    }

private:
    // The value's own bytes in the page the row was read from (little-endian).
    template <class T>
    T stored(const MdbColumn* col) const
    {
        if (col->cur_value_start < 0 || col->cur_value_len < int(sizeof(T))
            || col->cur_value_start + sizeof(T) > size_t(m_mdb->fmt->pg_size))
            return T();
        return qFromLittleEndian<T>(m_mdb->pg_buf + col->cur_value_start);
    }

    MdbHandle* m_mdb;
    MdbTableDef* m_table = nullptr;
    QVector<SourceColumn> m_columns;
    std::vector<QByteArray> m_buffers; // one bound text per column, as the library fills them
    std::vector<int> m_lengths;
};

}

AppError notAnAccessDatabase(const QString& path)
{
    return AppError(UserText("[ERR_ACCESS_NON_ACCESS]", "%1 is not an Access database", {path}));
}

bool hasAccessHeader(const QString& path)
{
    const QByteArray start = header(path);
    if (start.size() < kVersionOffset + 1 || start.left(4) != QByteArray("\0\1\0\0", 4))
        return false;
    const QByteArray signature = start.mid(kSignatureOffset, 16);
    return signature == kJetSignature || signature == kAceSignature;
}

AccessFile::AccessFile(const QString& path) : m_path(path)
{
    if (!hasAccessHeader(path))
        throw notAnAccessDatabase(path);
    // Access writes whole pages; anything else is a copy that stopped short.
    const qint64 pageSize = header(path).at(kVersionOffset) == 0 ? 2048 : 4096;
    if (QFileInfo(path).size() % pageSize != 0)
        throw AppError(UserText("[ERR_ACCESS_INCOMPLETO]",
                                "The Access database %1 is incomplete: it does not end on a whole page", {path}));

    // Texts are taken as UTF-8 below, whatever the environment asks of the library.
    qputenv("MDBICONV", "UTF-8");
    auto* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        throw AppError(UserText("[ERR_ACCESS_ILLEGGIBILE]", "The Access database %1 cannot be read", {path}));
    m_handle = mdb;
    mdb_set_boolean_fmt_numbers(mdb);
    GPtrArray* catalog = mdb_read_catalog(mdb, MDB_TABLE);
    if (!catalog) {
        mdb_close(mdb);
        throw AppError(UserText("[ERR_ACCESS_ELENCO_TABELLE]",
                                "The list of tables of %1 cannot be read; the file is damaged", {path}));
    }
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry)) {
            m_tables << QString::fromUtf8(entry->object_name);
            m_entries << entry;
        }
    }
}

AccessFile::~AccessFile() { mdb_close(static_cast<MdbHandle*>(m_handle)); }

std::unique_ptr<SourceTable> AccessFile::table(const QString& name)
{
    const int index = m_tables.indexOf(name);
    if (index < 0)
        throw AppError(UserText("[ERR_ACCESS_TABELLA_ASSENTE]", "The table %1 cannot be found in %2", {name, m_path}));
    return std::make_unique<AccessTable>(static_cast<MdbHandle*>(m_handle),
                                         static_cast<MdbCatalogEntry*>(m_entries.at(index)), m_path, name);
}

}
