#include "db/Table.h"

#include "core/Errors.h"
#include "db/Collation.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Engine.h"
#include "db/Identifier.h"
#include "db/Statement.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <optional>

namespace db {
namespace {

FieldKind kindOf(const QString& declared, bool primaryKey, int* width)
{
    const QString type = declared.toUpper();
    *width = 0;
    static const QRegularExpression sized(QStringLiteral("\\((\\d+)\\)"));
    if (primaryKey && type.contains(QLatin1String("INT")))
        return FieldKind::AutoNumber;
    if (type.startsWith(QLatin1String("TEXT")) || type.contains(QLatin1String("CHAR"))) {
        const auto m = sized.match(type);
        *width = m.hasMatch() ? m.captured(1).toInt() : 255;
        return FieldKind::Text;
    }
    if (type.contains(QLatin1String("BOOL")) || type.contains(QLatin1String("YESNO")))
        return FieldKind::Boolean;
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return FieldKind::DateTime;
    if (type.contains(QLatin1String("SMALLINT")))
        return FieldKind::SmallInt;
    if (type.contains(QLatin1String("INT")))
        return FieldKind::Integer;
    return FieldKind::Float;
}

}

Table::Table(Database& db, QString tableName, QObject* parent)
    : QObject(parent), m_db(db), m_tableName(std::move(tableName))
{
    refreshCalculated();
    connect(&m_db, &Database::rolledBack, this, &Table::onRolledBack);
}

Table::~Table() = default;

void Table::requireOpen() const
{
    if (m_state == TableState::Inactive)
        throw programFault(QStringLiteral("the table %1 is not open").arg(m_tableName));
}

void Table::requireEditing() const
{
    if (!isEditing())
        throw programFault(QStringLiteral("the table %1 is not in edit or insert mode").arg(m_tableName));
}

int Table::columnIndex(const QString& name) const
{
    // Handlers look fields up by name for every row they judge: keep it a hash.
    auto it = m_columnByName.constFind(name);
    if (it != m_columnByName.constEnd())
        return it.value();
    it = m_columnByName.constFind(name.toLower());
    return it != m_columnByName.constEnd() ? it.value() : -1;
}

void Table::indexColumns()
{
    m_columnByName.clear();
    for (int i = m_columns.size() - 1; i >= 0; --i) {
        m_columnByName.insert(m_columns.at(i).name.toLower(), i);
        m_columnByName.insert(m_columns.at(i).name, i);
    }
}

Field Table::field(const QString& name)
{
    const int index = columnIndex(name);
    if (index < 0)
        throw programFault(QStringLiteral("%1: field '%2' not found").arg(m_tableName, name));
    return Field(this, index);
}

void Table::loadColumns()
{
    QVector<ColumnInfo> calculated;
    for (const auto& c : std::as_const(m_columns))
        if (c.calculated)
            calculated.append(c);
    QVector<ColumnInfo> stored;
    int idColumn = -1;
    for (const DeclaredColumn& declared : m_db.engine().columns(m_tableName)) {
        ColumnInfo c;
        c.name = declared.name;
        c.kind = kindOf(declared.type, declared.counter, &c.width);
        // Keep display formats and labels set before opening.
        for (const auto& old : std::as_const(m_columns))
            if (!old.calculated && old.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                c.displayFormat = old.displayFormat;
                c.displayLabel = old.displayLabel;
            }
        if (c.kind == FieldKind::AutoNumber)
            idColumn = stored.size();
        stored.append(c);
    }
    if (stored.isEmpty())
        throw AppError(UserText("[ERR_DB_TABELLA_ASSENTE]",
                                "The database %1 is not a cellar of this program, or it is "
                                "incomplete",
                                {m_db.location()}));
    m_storedCount = stored.size();
    m_idColumn = idColumn;
    m_insertStatement.reset();
    m_updateStatement.reset();
    // A table without a counter column is addressed by the engine's own row
    // id (a hidden column of that name on the server).
    m_rowIdSql = idColumn >= 0 ? quoted(stored.at(idColumn).name) : QStringLiteral("rowid");
    m_columns = stored + calculated;
    indexColumns();
}

void Table::addCalculatedField(const QString& name, FieldKind kind)
{
    if (columnIndex(name) >= 0)
        return;
    ColumnInfo c;
    c.name = name;
    c.kind = kind;
    c.calculated = true;
    m_columns.append(c);
    indexColumns();
    if (isOpen()) {
        m_loaded = false;
        rebuild(true);
    }
}

ColumnInfo& Table::describedColumn(const QString& column)
{
    int index = columnIndex(column);
    if (index < 0) {
        // Remembered until the table is opened and its columns are known.
        ColumnInfo c;
        c.name = column;
        m_columns.prepend(c);
        indexColumns();
        index = 0;
    }
    return m_columns[index];
}

void Table::setDisplayFormat(const QString& column, const QString& format)
{
    describedColumn(column).displayFormat = format;
}

void Table::setDisplayLabel(const QString& column, const QString& token)
{
    describedColumn(column).displayLabel = token;
}

QString Table::selectColumns() const
{
    QStringList names{m_rowIdSql};
    for (int i = 0; i < m_storedCount; ++i)
        names << quoted(m_columns.at(i).name);
    return names.join(QLatin1Char(','));
}

QString Table::orderByClause() const
{
    QStringList parts = m_sortSql;
    parts << m_rowIdSql;
    return QStringLiteral(" ORDER BY ") + parts.join(QLatin1Char(','));
}

void Table::open()
{
    if (isOpen())
        return;
    loadColumns();
    // Re-validate a sort list given while closed; the rows are read once, in
    // that order.
    m_state = TableState::Browse;
    try {
        applySortKeys(m_sortKeys);
    } catch (...) {
        // A table that could not be opened in that order opens unsorted next time.
        m_sortKeys.clear();
        m_sortSql.clear();
        m_state = TableState::Inactive;
        throw;
    }
    try {
        m_loaded = false;
        rebuild();
    } catch (...) {
        m_state = TableState::Inactive;
        throw;
    }
    emit stateChanged();
}

void Table::close()
{
    if (!isOpen())
        return;
    m_state = TableState::Inactive;
    m_ids.clear();
    m_allIds.clear();
    forgetRowOrder();
    m_cache.clear();
    m_cacheComplete = false;
    m_loaded = false;
    m_pos = -1;
    m_eof = m_bof = true;
    m_fetch.reset();
    m_lockingFetch.reset();
    m_insertStatement.reset();
    m_updateStatement.reset();
    emit viewReset();
    emit stateChanged();
    emit currentChanged();
}

void Table::setSortedBy(const QStringList& keys)
{
    const QStringList previousKeys = m_sortKeys;
    const QStringList previousSql = m_sortSql;
    applySortKeys(keys); // throws before anything changed
    if (!isOpen())
        return;
    try {
        checkBrowseMode();
    } catch (...) {
        m_sortKeys = previousKeys;
        m_sortSql = previousSql;
        throw;
    }
    // Rows already read only need the new order of their ids.
    m_orderStale = true;
    rebuild();
}

void Table::applySortKeys(const QStringList& keys)
{
    QStringList sql;
    QStringList kept;
    std::vector<SortColumn> columns;
    static const QRegularExpression shape(QStringLiteral("^\\s*\\[?([^\\[\\]\\s]+)\\]?\\s*(ASC|DESC)?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& key : keys) {
        if (key.trimmed().isEmpty())
            continue;
        const auto m = shape.match(key);
        const int index = m.hasMatch() ? columnIndex(m.captured(1)) : -1;
        if (isOpen() && (index < 0 || m_columns.at(index).calculated))
            throw AppError(
                UserText("[ERR_DB_CHIAVE_ORDINE]", "'%1' is not a column and cannot be a sort key", {key.trimmed()}));
        kept << key;
        if (index >= 0) {
            const ColumnInfo& c = m_columns.at(index);
            QString part = quoted(c.name);
            if (c.kind == FieldKind::Text)
                part += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
            const bool descending = m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            part += descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
            if (isOpen())
                part += m_db.engine().nullsInOrder(descending);
            sql << part;
            columns.push_back({index, descending});
        }
    }
    m_sortKeys = kept;
    m_sortSql = sql;
    m_sortColumns = std::move(columns);
}

void Table::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (isOpen())
        checkBrowseMode();
    m_filtered = on;
    if (isOpen())
        rebuild();
}

Table::Row Table::readRow(Statement& st, int firstColumn)
{
    Row row;
    row.values.resize(m_columns.size());
    for (int i = 0; i < m_storedCount; ++i) {
        const int col = firstColumn + i;
        if (st.isNull(col))
            continue;
        switch (m_columns.at(i).kind) {
        case FieldKind::Text: {
            const auto [utf8, size] = st.rawText(col);
            row.values[i] = pooledText(i, utf8, size);
            break;
        }
        case FieldKind::Float: row.values[i] = st.real(col); break;
        case FieldKind::Boolean: row.values[i] = st.integer(col) != 0; break;
        case FieldKind::DateTime:
            if (st.isText(col)) {
                const auto [utf8, size] = st.rawText(col);
                row.values[i] = storedTextToDays(utf8, size);
            } else {
                row.values[i] = storedToDays(st.value(col));
            }
            break;
        default: row.values[i] = st.integer(col);
        }
    }
    return row;
}

QString Table::pooledText(int column, const char* utf8, int size)
{
    constexpr size_t kMaxDistinct = 4096; // a column of mostly unique texts isn't worth pooling
    if (m_pools.size() < size_t(m_columns.size()))
        m_pools.resize(size_t(m_columns.size()));
    TextPool& pool = m_pools[size_t(column)];
    const std::string_view key(utf8, size_t(size));
    if (!pool.full) {
        auto it = pool.texts.find(key);
        if (it != pool.texts.end())
            return it->second;
    }
    QString text = QString::fromUtf8(utf8, size);
    if (!pool.full) {
        if (pool.texts.size() >= kMaxDistinct) {
            pool.full = true;
            pool.texts.clear();
        } else {
            pool.texts.emplace(std::string(key), text);
        }
    }
    return text;
}

void Table::computeCalculated(Row& row)
{
    row.calcPass = m_calcPass;
    if (!onCalcFields || m_storedCount == m_columns.size())
        return;
    const bool wasInCalc = m_inCalc;
    Row* previous = m_calcTarget;
    m_inCalc = true;
    m_calcTarget = &row;
    try {
        onCalcFields(*this);
    } catch (...) {
        m_inCalc = wasInCalc;
        m_calcTarget = previous;
        row.calcPass = 0;
        throw;
    }
    m_inCalc = wasInCalc;
    m_calcTarget = previous;
}

void Table::refreshCalculated()
{
    static quint64 passes = 0; // the program's tables all live in the GUI thread
    m_calcPass = ++passes;
}

const Table::Row& Table::calculated(Row& row)
{
    if (row.calcPass != m_calcPass && &row != m_calcTarget)
        computeCalculated(row);
    return row;
}

void Table::setRowText(RowText make)
{
    m_rowText = std::move(make);
    for (auto& [id, row] : m_cache) {
        row.hasText = false;
        row.text.clear();
    }
    m_buffer.hasText = false;
    forgetRowOrder();
}

const QString& Table::rowText()
{
    static const QString none;
    Row* row = readingRow();
    if (m_judgedText && !m_inCalc && row == m_judged) {
        if (m_judgedText->isNull())
            *m_judgedText = textOf(*row);
        return *m_judgedText;
    }
    if (!row || !m_rowText)
        return none;
    return textOf(*row);
}

const QString& Table::textOf(Row& row)
{
    if (!row.hasText) {
        row.text = m_rowText(*this); // reads the fields of the row judged
        row.hasText = true;
    }
    return row.text;
}

void Table::forgetRowOrder()
{
    m_rowsInOrder.clear();
    m_textsInOrder.clear();
    m_ranksInOrder.clear();
}

Table::Row* Table::readingRow() const
{
    if (m_inCalc && m_calcTarget)
        return m_calcTarget;
    if (m_judged)
        return m_judged;
    auto* self = const_cast<Table*>(this);
    if (isEditing())
        return &self->m_buffer;
    if (m_pos < 0 || m_pos >= int(m_ids.size()))
        return nullptr;
    return self->rowById(m_ids[size_t(m_pos)]);
}

Table::Row Table::fetchRow(qint64 id, std::vector<QVariant>* stored, bool locking)
{
    std::unique_ptr<Statement>& fetch = locking ? m_lockingFetch : m_fetch;
    if (!fetch)
        fetch = std::make_unique<Statement>(
            m_db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(selectColumns(), quoted(m_tableName), m_rowIdSql)
                      + (locking ? m_db.engine().lockingReadClause() : QString()));
    fetch->reset();
    fetch->bind(1, id);
    if (!fetch->step()) {
        fetch->reset();
        return {};
    }
    if (stored) {
        stored->clear();
        for (int i = 0; i < m_storedCount; ++i)
            stored->push_back(fetch->value(i + 1));
    }
    Row row = readRow(*fetch, 1);
    fetch->reset();
    return row;
}

Table::Row* Table::rowById(qint64 id)
{
    auto it = m_cache.find(id);
    if (it != m_cache.end())
        return &it->second;
    Row row = fetchRow(id);
    if (row.values.empty())
        return nullptr;
    if (!m_cacheComplete && m_cache.size() >= m_cacheCapacity) {
        m_cache.clear();
        forgetRowOrder();
    }
    return &m_cache.emplace(id, std::move(row)).first->second;
}

bool Table::reloadIfStale(bool withRows)
{
    const quint64 stamp = m_db.changeStamp(m_tableName);
    const bool fresh = m_loaded && stamp == m_stamp;
    const bool reread = !fresh || m_orderStale;
    if (!fresh) {
        m_cache.clear();
        m_pools.clear();
        m_cacheComplete = false;
        m_fetch.reset();
        m_lockingFetch.reset();
    }
    if (reread && fresh && sortsHeldRows() && sortHeldRows()) {
        m_orderStale = false;
    } else if (reread) {
        // The order alone: rows already held stay valid under a new order.
        std::vector<qint64> ids;
        ids.reserve(m_allIds.size());
        Statement st(m_db, QStringLiteral("SELECT %1 FROM %2%3").arg(m_rowIdSql, quoted(m_tableName), orderByClause()));
        while (st.step())
            ids.push_back(st.integer(0));
        m_allIds = std::move(ids);
        forgetRowOrder();
        m_orderStale = false;
        m_stamp = stamp;
        m_loaded = true;
    }
    if (withRows && !m_cacheComplete && m_loaded && m_allIds.size() <= m_cacheCapacity) {
        loadWholeTable();
        return true;
    }
    return reread;
}

bool Table::sortsHeldRows() const
{
    // Both engines sort texts in compareText's order and numbers by value.
    if (!m_cacheComplete || m_cache.size() != m_allIds.size())
        return false;
    // A date is held as a day number, which can't tell apart the stored
    // texts the database sorts ("2026-12-20" before "2026-12-20 00:00:00").
    for (const SortColumn& key : m_sortColumns)
        if (m_columns.at(key.column).kind == FieldKind::DateTime)
            return false;
    return true;
}

namespace {

template <class T>
void permute(std::vector<T>& items, const std::vector<quint32>& from)
{
    std::vector<T> permuted;
    permuted.reserve(items.size());
    for (quint32 at : from)
        permuted.push_back(std::move(items[at]));
    items = std::move(permuted);
}

}

// The order of orderByClause(), worked out on the rows held: the keys in
// turn, null first, texts by their collation keys, then the row id.
bool Table::sortHeldRows()
{
    const size_t n = m_allIds.size();
    if (m_rowsInOrder.size() != n) {
        std::vector<Row*> rows;
        rows.reserve(n);
        for (qint64 id : m_allIds) {
            const auto it = m_cache.find(id);
            if (it == m_cache.end())
                return false;
            rows.push_back(&it->second);
        }
        forgetRowOrder();
        m_rowsInOrder = std::move(rows);
    }
    std::vector<RankedKey> keys;
    for (const SortColumn& key : m_sortColumns) {
        SortRanks& ranks = m_ranksInOrder[key.column];
        if (ranks.ranks.size() != n) {
            std::vector<const QVariant*> values(n);
            for (size_t i = 0; i < n; ++i)
                values[i] = &m_rowsInOrder[i]->values[size_t(key.column)];
            ranks = m_columns.at(key.column).kind == FieldKind::Text ? textRanks(values) : numberRanks(values);
        }
        keys.push_back({&ranks, key.descending});
    }
    const std::vector<quint32> from = sortedPositions(keys, m_allIds);
    // What is kept beside the rows follows them into the new order.
    permute(m_allIds, from);
    permute(m_rowsInOrder, from);
    if (m_textsInOrder.size() == n)
        permute(m_textsInOrder, from);
    for (auto& [column, ranks] : m_ranksInOrder)
        if (ranks.ranks.size() == n)
            permute(ranks.ranks, from);
    return true;
}

void Table::loadWholeTable()
{
    if (m_cacheComplete || !m_loaded || m_allIds.size() > m_cacheCapacity)
        return;
    // Read in the order shown, so that the rows lie in memory in the order the
    // filter walks them: read in any other order, a pass over a large table
    // takes twice as long. The order read replaces the one read before.
    const quint64 stamp = m_db.changeStamp(m_tableName);
    m_cache.clear();
    m_cache.reserve(m_allIds.size());
    std::vector<qint64> ids;
    ids.reserve(m_allIds.size());
    Statement st(m_db,
                 QStringLiteral("SELECT %1 FROM %2%3").arg(selectColumns(), quoted(m_tableName), orderByClause()));
    while (st.step()) {
        const qint64 id = st.integer(0);
        ids.push_back(id);
        m_cache.emplace(id, readRow(st, 1));
    }
    // Another process may have written since the order was read: the order
    // just read goes with the rows.
    m_allIds = std::move(ids);
    forgetRowOrder();
    m_cacheComplete = true;
    m_stamp = stamp;
}

void Table::holdRowOrder()
{
    // The rows in the order shown, looked up once per order rather than once
    // per pass: a lookup per row costs as much as the filter's own work.
    if (m_rowsInOrder.size() != m_allIds.size()) {
        forgetRowOrder();
        m_rowsInOrder.reserve(m_allIds.size());
        for (qint64 id : m_allIds)
            m_rowsInOrder.push_back(&m_cache[id]);
    }
    // Filled as the filter asks for them.
    if (m_rowText && m_textsInOrder.size() != m_rowsInOrder.size()) {
        m_textsInOrder.clear();
        m_textsInOrder.resize(m_rowsInOrder.size());
    }
}

void Table::holdAllRows()
{
    if (!isOpen() || isEditing() || !m_loaded || m_db.changeStamp(m_tableName) != m_stamp)
        return;
    loadWholeTable();
    prepareRowTexts();
}

void Table::prepareRowTexts()
{
    if (!isOpen() || !m_rowText || !m_cacheComplete || !m_loaded || m_db.changeStamp(m_tableName) != m_stamp)
        return;
    holdRowOrder();
    for (size_t i = 0; i < m_rowsInOrder.size(); ++i) {
        if (!m_textsInOrder[i].isNull())
            continue;
        m_judged = m_rowsInOrder[i]; // the row the text's fields are read from
        try {
            m_textsInOrder[i] = textOf(*m_judged);
        } catch (...) {
            m_judged = nullptr;
            throw;
        }
        m_judged = nullptr;
    }
}

void Table::judgeRows(const std::vector<qint64>& candidates, bool inOrderOfAll)
{
    std::vector<qint64> accepted;
    auto judge = [this](Row* row, QString* text = nullptr) {
        m_judged = row;
        m_judgedText = text;
        bool ok = false;
        try {
            ok = m_filter(*this);
        } catch (...) {
            m_judged = nullptr;
            m_judgedText = nullptr;
            throw;
        }
        m_judged = nullptr;
        m_judgedText = nullptr;
        return ok;
    };
    if (m_cacheComplete) {
        holdRowOrder();
        const bool withTexts = m_rowText && m_textsInOrder.size() == m_rowsInOrder.size();
        auto judgeAt = [&](size_t i) { return judge(m_rowsInOrder[i], withTexts ? &m_textsInOrder[i] : nullptr); };
        if (inOrderOfAll) {
            for (size_t i = 0; i < m_allIds.size(); ++i)
                if (judgeAt(i))
                    accepted.push_back(m_allIds[i]);
        } else {
            // The candidates are rows shown before, in the same order: found
            // by walking the order alongside them. Should one be out of order,
            // the rest are looked up one by one.
            size_t at = 0;
            bool inStep = true;
            for (qint64 id : candidates) {
                if (inStep) {
                    const size_t from = at;
                    while (at < m_allIds.size() && m_allIds[at] != id)
                        ++at;
                    inStep = at < m_allIds.size();
                    if (inStep) {
                        if (judgeAt(at++))
                            accepted.push_back(id);
                        continue;
                    }
                    at = from;
                }
                auto it = m_cache.find(id);
                if (it != m_cache.end() && judge(&it->second))
                    accepted.push_back(id);
            }
        }
    } else {
        Statement st(m_db,
                     QStringLiteral("SELECT %1 FROM %2%3").arg(selectColumns(), quoted(m_tableName), orderByClause()));
        while (st.step()) {
            Row row = readRow(st, 1);
            if (judge(&row))
                accepted.push_back(st.integer(0));
        }
    }
    m_ids = std::move(accepted);
}

void Table::rebuild(bool keepPosition)
{
    const qint64 keptId = (keepPosition && m_pos >= 0 && m_pos < int(m_ids.size())) ? m_ids[size_t(m_pos)] : -1;
    refreshCalculated();
    const bool filtering = m_filtered && m_filter;
    // Asked before anything is read, while the filter's inputs of the last
    // pass are still known to it.
    const FilterScope scope = filtering && m_filterScope ? m_filterScope() : FilterScope::Unknown;
    const bool everyRow = scope == FilterScope::EveryRow;
    const bool narrows = scope == FilterScope::WithinLastPass && m_shownByFilter;
    // The rows themselves are read only for the filter; a table shown
    // unfiltered reads the rows it shows, when it shows them.
    const bool reread = reloadIfStale(filtering && !everyRow);
    m_shownByFilter = false;
    if (!filtering || everyRow) {
        m_ids = m_allIds;
        m_shownByFilter = everyRow;
    } else if (narrows && !reread && m_cacheComplete) {
        const std::vector<qint64> shown = m_ids;
        judgeRows(shown, false);
        m_shownByFilter = true;
    } else {
        judgeRows(m_allIds, true);
        m_shownByFilter = true;
    }
    int pos = m_ids.empty() ? -1 : 0;
    if (keptId >= 0) {
        auto it = std::find(m_ids.begin(), m_ids.end(), keptId);
        if (it != m_ids.end())
            pos = int(it - m_ids.begin());
        else if (m_pos >= 0)
            pos = std::min(m_pos, int(m_ids.size()) - 1);
    }
    m_pos = pos;
    m_bof = true;
    m_eof = m_ids.empty();
    emit viewReset();
    emit currentChanged();
}

Table::Elsewhere Table::refresh()
{
    if (m_state == TableState::Inactive || m_state == TableState::Insert)
        return Elsewhere::Unchanged;
    if (m_state == TableState::Edit) {
        std::vector<QVariant> stored;
        if (fetchRow(m_ids[size_t(m_pos)], &stored).values.empty())
            return Elsewhere::Deleted;
        return stored == m_originalStored ? Elsewhere::Unchanged : Elsewhere::Changed;
    }
    rebuild(true);
    return Elsewhere::Unchanged;
}

void Table::onRolledBack()
{
    if (!isOpen())
        return;
    m_loaded = false;
    if (isEditing())
        return; // re-read at the next move
    try {
        rebuild(true);
    } catch (...) {
        // The rows are re-read at the next move.
    }
}

void Table::setPosition(int pos)
{
    if (pos == m_pos)
        return;
    m_pos = pos;
    emit currentChanged();
}

void Table::first()
{
    requireOpen();
    checkBrowseMode();
    rebuild();
}

void Table::next()
{
    requireOpen();
    checkBrowseMode();
    m_bof = false;
    if (m_pos + 1 < int(m_ids.size())) {
        setPosition(m_pos + 1);
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void Table::prior()
{
    requireOpen();
    checkBrowseMode();
    m_eof = false;
    if (m_pos > 0) {
        setPosition(m_pos - 1);
        m_bof = false;
    } else {
        m_bof = true;
    }
}

void Table::last()
{
    requireOpen();
    checkBrowseMode();
    setPosition(m_ids.empty() ? -1 : int(m_ids.size()) - 1);
    m_eof = true;
    m_bof = m_ids.empty();
}

void Table::moveTo(int row)
{
    requireOpen();
    if (row < 0 || row >= int(m_ids.size()))
        return;
    checkBrowseMode();
    m_eof = m_bof = false;
    setPosition(row);
}

bool Table::locate(const QString& column, const QVariant& value)
{
    requireOpen();
    checkBrowseMode();
    const int col = columnIndex(column);
    if (col < 0)
        throw programFault(QStringLiteral("%1: field '%2' not found").arg(m_tableName, column));
    const bool numeric = m_columns.at(col).kind != FieldKind::Text;
    // Looking through every row: read them all at once rather than one by one.
    if (m_loaded && m_db.changeStamp(m_tableName) == m_stamp)
        loadWholeTable();
    for (size_t i = 0; i < m_ids.size(); ++i) {
        const Row* row = rowById(m_ids[i]);
        if (!row)
            continue;
        const QVariant& v = row->values[size_t(col)];
        const bool equal = numeric ? (!v.isNull() && v.toDouble() == value.toDouble())
                                   : (!v.isNull() && v.toString() == value.toString());
        if (equal) {
            m_eof = m_bof = false;
            setPosition(int(i));
            return true;
        }
    }
    return false;
}

QVariant Table::valueAt(int row, int column)
{
    if (row < 0 || row >= int(m_ids.size()) || column < 0 || column >= m_columns.size())
        return {};
    Row* r = (row == m_pos && m_state == TableState::Edit) ? &m_buffer : rowById(m_ids[size_t(row)]);
    if (!r || size_t(column) >= r->values.size())
        return {};
    if (m_columns.at(column).calculated)
        calculated(*r);
    return r->values[size_t(column)];
}

const QVariant& Table::currentValue(int column) const
{
    static const QVariant none;
    if (column < 0 || column >= m_columns.size())
        return none;
    Row* row = readingRow();
    if (!row || size_t(column) >= row->values.size())
        return none;
    if (m_columns.at(column).calculated)
        const_cast<Table*>(this)->calculated(*row);
    return row->values[size_t(column)];
}

void Table::writeCurrent(int column, const QVariant& normalised)
{
    const ColumnInfo& c = m_columns.at(column);
    if (c.calculated) {
        if (!m_inCalc || !m_calcTarget)
            throw programFault(
                QStringLiteral("%1: the calculated field '%2' cannot be modified").arg(m_tableName, c.name));
        if (size_t(column) < m_calcTarget->values.size())
            m_calcTarget->values[size_t(column)] = normalised;
        return;
    }
    requireEditing();
    if (column == m_idColumn)
        throw programFault(QStringLiteral("%1: the field '%2' cannot be modified").arg(m_tableName, c.name));
    m_buffer.values[size_t(column)] = normalised;
    m_modified = true;
    m_buffer.calcPass = 0; // filled again when next read
    m_buffer.hasText = false;
    emit fieldChanged(column);
}

void Table::startNewRow(bool atEnd)
{
    requireOpen();
    checkBrowseMode();
    m_buffer = Row();
    m_buffer.values.resize(m_columns.size());
    m_insertAt = atEnd || m_pos < 0 ? int(m_ids.size()) : m_pos;
    m_state = TableState::Insert;
    refreshCalculated();
    try {
        if (onNewRecord)
            onNewRecord(*this);
        calculated(m_buffer);
    } catch (...) {
        m_state = TableState::Browse;
        throw;
    }
    // Defaults from the new-record event don't count as the user's changes.
    m_modified = false;
    emit stateChanged();
    emit currentChanged();
}

void Table::append() { startNewRow(true); }

void Table::insert() { startNewRow(false); }

void Table::edit()
{
    requireOpen();
    if (isEditing())
        return;
    if (m_ids.empty()) {
        insert();
        return;
    }
    const qint64 id = m_ids[size_t(m_pos)];
    // Inside a transaction the row stays as read until it ends: a movement
    // adds to the stock another terminal may be changing at the same moment.
    Row fresh = fetchRow(id, &m_originalStored, m_db.inTransaction());
    if (fresh.values.empty()) {
        m_loaded = false;
        throw AppError(
            UserText("[ERR_DB_RECORD_ELIMINATO]", "Another user deleted this record: it can no longer be changed"));
    }
    // The row's text, and the ranks of what changed since it was read, are
    // made again; the other rows keep theirs.
    const auto held = m_cache.find(id);
    if (held != m_cache.end() && held->second.values.size() == fresh.values.size()) {
        const std::vector<int> changed = differingColumns(held->second, fresh);
        held->second.values = fresh.values;
        forgetMadeFrom(held->second, changed);
    } else {
        m_cache[id] = fresh;
        m_textsInOrder.clear();
        m_ranksInOrder.clear();
    }
    m_buffer = std::move(fresh);
    m_modified = false;
    refreshCalculated();
    m_state = TableState::Edit;
    emit stateChanged();
    emit currentChanged();
}

void Table::bindStored(Statement& st, int& index, int column, const QVariant& value) const
{
    if (m_columns.at(column).kind == FieldKind::DateTime) {
        const QString stored = value.isNull() ? QString() : daysToStored(value.toDouble());
        st.bind(index++, stored.isEmpty() ? QVariant() : QVariant(stored));
    } else {
        st.bind(index++, value);
    }
}

void Table::rememberOwnWrite()
{
    const bool wasCurrent = m_loaded && m_db.changeStamp(m_tableName) == m_stamp;
    m_db.noteWrite(m_tableName);
    if (wasCurrent)
        m_stamp = m_db.changeStamp(m_tableName);
}

QVariant Table::storedValue(const QString& column) const
{
    const int index = columnIndex(column);
    if (m_state != TableState::Edit || index < 0 || size_t(index) >= m_originalStored.size())
        return {};
    return m_originalStored[size_t(index)];
}

void Table::forgetMadeFrom(Row& row, const std::vector<int>& columns)
{
    for (int column : columns)
        m_ranksInOrder.erase(column);
    row.calcPass = 0;
    row.hasText = false;
    row.text.clear();
    if (m_textsInOrder.size() == m_rowsInOrder.size()) {
        const auto at = std::find(m_rowsInOrder.begin(), m_rowsInOrder.end(), &row);
        if (at != m_rowsInOrder.end())
            m_textsInOrder[size_t(at - m_rowsInOrder.begin())] = QString();
    }
}

std::vector<int> Table::differingColumns(const Row& held, const Row& stored) const
{
    std::vector<int> changed;
    for (int i = 0; i < m_storedCount; ++i)
        if (held.values[size_t(i)] != stored.values[size_t(i)])
            changed.push_back(i);
    return changed;
}

bool Table::replaceHeldRow(qint64 id, Row& stored)
{
    const auto held = m_cache.find(id);
    if (held == m_cache.end() || stored.values.size() != held->second.values.size())
        return false;
    const std::vector<int> changed = differingColumns(held->second, stored);
    for (const SortColumn& key : m_sortColumns)
        if (std::find(changed.begin(), changed.end(), key.column) != changed.end())
            return false;
    held->second.values = std::move(stored.values);
    forgetMadeFrom(held->second, changed);
    return true;
}

int Table::storedColumn(const QString& name) const
{
    const int column = columnIndex(name);
    if (column < 0 || column >= m_storedCount)
        throw programFault(QStringLiteral("%1: no stored field '%2'").arg(m_tableName, name));
    return column;
}

void Table::takeWrittenRow(qint64 id, const QList<QPair<QString, QVariant>>& values)
{
    rememberOwnWrite();
    // Taken even when another terminal wrote meanwhile: the row shows what
    // was just stored, and the rest is read again at the next pass anyway.
    const auto held = m_cache.find(id);
    if (!isOpen() || held == m_cache.end())
        return; // read when next shown
    Row& row = held->second;
    bool keyChanged = false;
    std::vector<int> columns;
    for (const auto& [name, value] : values) {
        const int column = storedColumn(name);
        row.values[size_t(column)] = value;
        columns.push_back(column);
        for (const SortColumn& key : m_sortColumns)
            keyChanged = keyChanged || key.column == column;
    }
    forgetMadeFrom(row, columns);
    const bool isCurrentRow = m_pos >= 0 && m_pos < int(m_ids.size()) && m_ids[size_t(m_pos)] == id;
    bool moved = false;
    if (keyChanged) {
        forgetRowOrder();
        const int placed = placeInOrder(id, row);
        if (isCurrentRow && placed >= 0) {
            moved = placed != m_pos;
            m_pos = placed;
        }
    }
    refreshCalculated();
    if (moved)
        emit viewReset();
    if (isCurrentRow) {
        emit stateChanged();
        emit currentChanged();
        if (onAfterPost)
            onAfterPost(*this);
    }
}

void Table::takeNewRow(qint64 id, const QList<QPair<QString, QVariant>>& values)
{
    rememberOwnWrite();
    if (!isOpen() || isEditing())
        return; // read when next shown
    Row row;
    row.values.resize(size_t(m_columns.size()));
    if (m_idColumn >= 0)
        row.values[size_t(m_idColumn)] = id;
    for (const auto& [name, value] : values)
        row.values[size_t(storedColumn(name))] = value;
    forgetRowOrder();
    if (m_sortColumns.empty() && (m_allIds.empty() || m_allIds.back() < id)) {
        // In the order of the ids: last, found without reading any row.
        m_allIds.push_back(id);
        m_ids.push_back(id);
        m_pos = int(m_ids.size()) - 1;
        m_cache[id] = std::move(row);
    } else {
        m_allIds.push_back(id);
        m_ids.push_back(id);
        m_pos = placeInOrder(id, row);
        m_cache[id] = std::move(row);
    }
    m_eof = m_bof = false;
    refreshCalculated();
    emit viewReset();
    emit stateChanged(); // as after a post: the row is stored, the table browsing
    emit currentChanged();
    if (onAfterPost)
        onAfterPost(*this);
}

void Table::post()
{
    requireOpen();
    requireEditing();
    // What the posting event writes commits with the row. A caller's own
    // transaction holds both already.
    const bool posting = onPosting.run && (!onPosting.applies || onPosting.applies(*this));
    std::optional<Transaction> together;
    if (posting && !m_db.inTransaction())
        together.emplace(m_db);
    qint64 id = -1;
    if (m_state == TableState::Insert) {
        // Prepared once: a movement posts two rows, and preparing them anew
        // costs as much as running them.
        if (!m_insertStatement) {
            QStringList names, marks;
            for (int i = 0; i < m_storedCount; ++i) {
                if (i == m_idColumn)
                    continue;
                names << quoted(m_columns.at(i).name);
                marks << QStringLiteral("?");
            }
            m_insertStatement = std::make_unique<Statement>(
                m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quoted(m_tableName), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                          + m_db.engine().insertedIdClause(m_rowIdSql));
        }
        Statement& st = *m_insertStatement;
        st.reset();
        int index = 1;
        for (int i = 0; i < m_storedCount; ++i)
            if (i != m_idColumn)
                bindStored(st, index, i, m_buffer.values[size_t(i)]);
        st.exec();
        id = st.insertedId();
        st.reset();
    } else {
        id = m_ids[size_t(m_pos)];
        // Optimistic locking: the row is written only if nobody changed it
        // since it was read for editing.
        if (!m_updateStatement) {
            QStringList sets, checks;
            for (int i = 0; i < m_storedCount; ++i) {
                if (i == m_idColumn)
                    continue;
                sets << quoted(m_columns.at(i).name) + QStringLiteral(" = ?");
                checks << m_db.engine().sameValueSql(quoted(m_columns.at(i).name));
            }
            m_updateStatement = std::make_unique<Statement>(m_db,
                                                            QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4")
                                                                .arg(quoted(m_tableName), sets.join(QLatin1Char(',')),
                                                                     m_rowIdSql, checks.join(QStringLiteral(" AND "))));
        }
        Statement& st = *m_updateStatement;
        st.reset();
        int index = 1;
        for (int i = 0; i < m_storedCount; ++i)
            if (i != m_idColumn)
                bindStored(st, index, i, m_buffer.values[size_t(i)]);
        st.bind(index++, id);
        for (int i = 0; i < m_storedCount; ++i)
            if (i != m_idColumn)
                st.bind(index++, m_originalStored[size_t(i)]);
        st.exec();
        const int changed = st.changes();
        st.reset();
        if (changed == 0) {
            const bool exists = !fetchRow(id).values.empty();
            throw AppError(exists ? UserText("[ERR_DB_RECORD_CAMBIATO]",
                                             "Another user changed this record after you started editing it. "
                                             "Your changes were not saved: cancel and edit the record again.")
                                  : UserText("[ERR_DB_RECORD_TOLTO]",
                                             "Another user deleted this record after you started editing it. "
                                             "Your changes were not saved."));
        }
    }
    rememberOwnWrite();
    if (posting)
        onPosting.run(*this);
    if (together)
        together->commit();

    Row stored = fetchRow(id);
    if (stored.values.empty())
        stored = m_buffer;
    const bool inserted = m_state == TableState::Insert;
    // A row changed in place keeps its place when no sort key changed: only
    // its own search text and calculated fields, and the ranks of the
    // columns changed, are made again; every other row keeps what is held.
    if (!inserted && replaceHeldRow(id, stored)) {
        refreshCalculated();
        m_state = TableState::Browse;
        m_modified = false;
        m_buffer = Row();
        emit stateChanged();
        emit currentChanged();
        if (onAfterPost)
            onAfterPost(*this);
        return;
    }
    if (inserted) {
        const int at = std::clamp(m_insertAt, 0, int(m_ids.size()));
        const auto allAt = at < int(m_ids.size()) ? std::find(m_allIds.begin(), m_allIds.end(), m_ids[size_t(at)])
                                                  : m_allIds.end();
        m_allIds.insert(allAt, id);
        m_ids.insert(m_ids.begin() + at, id);
        m_pos = at;
        m_eof = m_bof = false;
    }
    forgetRowOrder();
    const int placed = placeInOrder(id, stored);
    const bool moved = inserted || placed != m_pos;
    if (placed >= 0)
        m_pos = placed;
    m_cache[id] = std::move(stored);
    refreshCalculated();
    m_state = TableState::Browse;
    m_modified = false;
    m_buffer = Row();
    if (moved)
        emit viewReset();
    emit stateChanged();
    emit currentChanged();
    if (onAfterPost)
        onAfterPost(*this);
}

std::vector<QVariant> Table::sortValues(const Row& row) const
{
    std::vector<QVariant> keys;
    for (const SortColumn& key : m_sortColumns)
        keys.push_back(size_t(key.column) < row.values.size() ? row.values[size_t(key.column)] : QVariant());
    return keys;
}

// The order of the statements' ORDER BY: the keys in turn, null first, texts
// in the cellar's text order, then the row id.
int Table::compareRows(const std::vector<QVariant>& keysA, qint64 idA, const Row& b, qint64 idB) const
{
    for (size_t k = 0; k < m_sortColumns.size(); ++k) {
        const SortColumn& key = m_sortColumns[k];
        const QVariant& x = keysA[k];
        const QVariant& y = size_t(key.column) < b.values.size() ? b.values[size_t(key.column)] : QVariant();
        int c = 0;
        if (x.isNull() || y.isNull())
            c = int(!x.isNull()) - int(!y.isNull());
        else if (m_columns.at(key.column).kind == FieldKind::Text)
            c = compareText(x.toString(), y.toString());
        else {
            const double dx = x.toDouble(), dy = y.toDouble();
            c = (dx > dy) - (dx < dy);
        }
        if (c != 0)
            return key.descending ? -c : c;
    }
    return (idA > idB) - (idA < idB);
}

int Table::placeInOrder(qint64 id, const Row& row)
{
    const std::vector<QVariant> keys = sortValues(row);
    // Rows that another process deleted meanwhile sort first; the order is
    // read again at the next rebuild anyway.
    auto place = [&](std::vector<qint64>& ids) -> int {
        const auto found = std::find(ids.begin(), ids.end(), id);
        if (found == ids.end())
            return -1;
        ids.erase(found);
        const auto at = std::partition_point(ids.begin(), ids.end(), [&](qint64 other) {
            const Row* r = rowById(other);
            return !r || compareRows(keys, id, *r, other) > 0;
        });
        return int(ids.insert(at, id) - ids.begin());
    };
    place(m_allIds);
    return place(m_ids);
}

void Table::cancel()
{
    if (!isEditing())
        return;
    m_state = TableState::Browse;
    m_modified = false;
    m_buffer = Row();
    emit stateChanged();
    emit currentChanged();
}

void Table::checkBrowseMode()
{
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void Table::remove()
{
    requireOpen();
    if (m_state == TableState::Insert) {
        cancel();
        return;
    }
    checkBrowseMode();
    if (m_ids.empty() || m_pos < 0)
        throw AppError(UserText("[ERR_DB_NIENTE_DA_ELIMINARE]", "There is no record to delete"));
    // The row asked about: while the question is up, another terminal's
    // change may move the rows shown.
    const qint64 id = m_ids[size_t(m_pos)];
    if (onBeforeDelete)
        onBeforeDelete(*this);
    const auto shown = std::find(m_ids.begin(), m_ids.end(), id);
    if (shown == m_ids.end())
        throw AppError(UserText("[ERR_DB_GIA_ELIMINATO]", "Another user had already deleted this record"));
    m_pos = int(shown - m_ids.begin());
    Statement st(m_db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(m_tableName), m_rowIdSql));
    st.bind(1, id);
    st.exec();
    const bool gone = st.changes() > 0;
    rememberOwnWrite();
    m_cache.erase(id);
    m_allIds.erase(std::remove(m_allIds.begin(), m_allIds.end(), id), m_allIds.end());
    forgetRowOrder();
    m_ids.erase(m_ids.begin() + m_pos);
    if (m_pos >= int(m_ids.size()))
        m_pos = int(m_ids.size()) - 1;
    m_eof = m_ids.empty();
    emit viewReset();
    emit currentChanged();
    if (!gone)
        throw AppError(UserText("[ERR_DB_GIA_ELIMINATO]", "Another user had already deleted this record"));
}

}
