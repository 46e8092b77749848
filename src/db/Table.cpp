/*
 * Keeps a cursor over one database table: the ids shown, a current position and a buffer for the
 * row being edited or inserted. Views of the same table share one block of columns, rows and
 * writer, while order, filter and position are their own. rebuild() renews the order through
 * reloadIfStale(), filters it into m_ids and signals the result. A single written row is instead
 * taken into the rows held and passed to the other open views, which adjust their own lists.
 * Change stamps from the database tell whether rows and orders are still current.
 */
#include "db/Table.h"

#include "core/Errors.h"
#include "db/Database.h"
#include "db/Identifier.h"
#include "db/RowStore.h"
#include "db/RowWriter.h"
#include "db/StaleRow.h"
#include "db/Statement.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>
#include <optional>

namespace db {

// Lives as long as the last view that holds it. columns stands before store and writer because
// members are built in the order declared, and both are handed it when they are made.
struct Table::Shared {
    Shared(Database& db, const QString& tableName) : store(db, tableName, columns), writer(db, tableName, columns) {}

    TableColumns columns;
    RowStore store;
    RowWriter writer;
    RowText rowText;
    // Not owning: each view enters itself in its constructor and leaves in its destructor.
    std::vector<Table*> views;
    // The rows held are the stored ones as of this change stamp, unless
    // something else made them stale.
    quint64 rowsStamp = 0;
    // True at first, so that the first reload clears the store and takes its stamp.
    bool rowsStale = true;
};

// Makes a view with a Shared block of its own. m_columns, m_store and m_writer point into that
// block and stay valid because m_shared keeps it alive.
Table::Table(Database& db, QString tableName, QObject* parent)
    : QObject(parent), m_db(db), m_tableName(std::move(tableName)),
      m_shared(std::make_shared<Shared>(m_db, m_tableName)), m_columns(&m_shared->columns), m_store(&m_shared->store),
      m_writer(&m_shared->writer)
{
    m_shared->views.push_back(this);
    connect(&m_db, &Database::rolledBack, this, &Table::onRolledBack);
}

// Makes another view of the rows that over works on: handlers, filter and sort keys are taken from
// it, but not its position, nor whether it is filtering.
Table::Table(Table& over, QObject* parent)
    : QObject(parent), onNewRecord(over.onNewRecord), onCalcFields(over.onCalcFields),
      onBeforeDelete(over.onBeforeDelete), onPosting(over.onPosting), onAfterPost(over.onAfterPost), m_db(over.m_db),
      m_tableName(over.m_tableName), m_shared(over.m_shared), m_columns(&m_shared->columns), m_store(&m_shared->store),
      m_writer(&m_shared->writer), m_filter(over.m_filter), m_filterScope(over.m_filterScope)
{
    m_order.restoreKeys(over.m_order.keys());
    m_shared->views.push_back(this);
    connect(&m_db, &Database::rolledBack, this, &Table::onRolledBack);
}

// The view must leave the list, since forgetRowsHeld(), setRowText() and rememberOwnWrite() reach
// into every view listed there, open or closed.
Table::~Table()
{
    auto& views = m_shared->views;
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

// Tells open() whether it may load the shared columns and close() whether it may clear the shared
// rows; neither may happen under a view still using them.
bool Table::othersOpen() const
{
    return std::any_of(m_shared->views.begin(), m_shared->views.end(),
                       [this](const Table* view) { return view != this && view->isOpen(); });
}

void Table::tellOthers(const std::function<void(Table&)>& take)
{
    // Copied: a view's signal may make or end another view.
    const std::vector<Table*> views = m_shared->views;
    for (Table* view : views)
        if (view != this && view->isOpen())
            take(*view);
}

// Marks only: the rows stay in the store until the next reloadIfStale() clears them, and every
// view must then renew its order too.
void Table::forgetRowsHeld()
{
    m_shared->rowsStale = true;
    for (Table* view : m_shared->views)
        view->m_loaded = false;
}

// Gives -1 when m_pos names no shown row; showChange() takes that value as "there was no current
// row".
qint64 Table::currentId() const { return m_pos >= 0 && m_pos < int(m_ids.size()) ? m_ids[size_t(m_pos)] : -1; }

// Finds a view whose order can be copied instead of sorted again. It must be open, loaded at this
// stamp, not waiting for a new order, and cover as many ids as the store has rows. The sort
// columns must agree in sequence and direction: name, then year descending, does not match name,
// then year ascending.
const Table* Table::viewInThisOrder(quint64 stamp) const
{
    auto sameKeys = [this](const Table& view) {
        const std::vector<SortColumn>& mine = m_order.columns();
        const std::vector<SortColumn>& theirs = view.m_order.columns();
        return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end(),
                          [](const SortColumn& a, const SortColumn& b) {
                              return a.column == b.column && a.descending == b.descending;
                          });
    };
    for (const Table* view : m_shared->views)
        if (view != this && view->isOpen() && view->m_loaded && !view->m_orderStale && view->m_stamp == stamp
            && view->m_order.ids().size() == m_store->size() && sameKeys(*view))
            return view;
    return nullptr;
}

bool Table::hasRowText() const { return bool(m_shared->rowText); }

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

// Negative for an unknown name: field() and locate() then throw, while storedValue() answers with
// an invalid QVariant.
int Table::columnIndex(const QString& name) const { return m_columns->index(name); }

Field Table::field(const QString& name)
{
    const int index = columnIndex(name);
    if (index < 0)
        throw programFault(QStringLiteral("%1: field '%2' not found").arg(m_tableName, name));
    return Field(this, index);
}

// The rows held were made without the new column, so they are given up for all views. This view,
// if open, reads again at once and stays on its current row.
void Table::addCalculatedField(const QString& name, FieldKind kind)
{
    if (!m_columns->addCalculated(name, kind))
        return;
    forgetRowsHeld();
    if (isOpen())
        rebuild(true);
}

void Table::setDisplayFormat(const QString& column, const QString& format)
{
    m_columns->described(column).displayFormat = format;
}

void Table::setDisplayLabel(const QString& column, const QString& token)
{
    m_columns->described(column).displayLabel = token;
}

// The capacity also decides whether a table is held whole: with room for 5000 rows, a table of
// 5000 ids is read completely and one of 5001 is not.
void Table::setCacheCapacity(size_t rows)
{
    m_store->setCapacity(rows);
    forgetRowsHeld();
}

void Table::open()
{
    if (isOpen())
        return;
    // The columns are shared, so only the first view to open loads them; the others are already
    // reading their rows by them.
    if (!othersOpen()) {
        m_columns->load(m_db, m_tableName);
        m_writer->reset();
    }
    // Re-validate a sort list given while closed; the rows are read once, in
    // that order.
    m_state = TableState::Browse;
    // The state is already Browse here, so each failure has to set it back to Inactive before the
    // exception leaves.
    try {
        m_order.setKeys(m_order.keys().given, *m_columns, &m_db.engine());
    } catch (...) {
        // A table that could not be opened in that order opens unsorted next time.
        m_order.restoreKeys({});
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

// An edit under way is not posted. The signals come last, when the view is already empty and
// without a current row. The shared rows go only with the last open view.
void Table::close()
{
    if (!isOpen())
        return;
    m_state = TableState::Inactive;
    m_ids.clear();
    m_order.clear();
    m_loaded = false;
    if (!othersOpen()) {
        m_store->clear();
        m_shared->rowsStale = true;
        m_writer->reset();
    }
    m_pos = -1;
    m_eof = m_bof = true;
    emit viewReset();
    emit stateChanged();
    emit currentChanged();
}

// A closed table just keeps the keys, and open() checks them again against the columns it loads.
void Table::setSortedBy(const QStringList& keys)
{
    const RowOrder::Keys previous = m_order.keys();
    m_order.setKeys(keys, *m_columns, isOpen() ? &m_db.engine() : nullptr); // throws before anything changed
    if (!isOpen())
        return;
    // Ending an edit may post it, and the post may fail. The former keys then come back, so that
    // they still describe the order the rows are shown in.
    try {
        checkBrowseMode();
    } catch (...) {
        m_order.restoreKeys(previous);
        throw;
    }
    // Rows already read only need the new order of their ids.
    m_orderStale = true;
    rebuild();
}

// An edit under way is posted or cancelled before the switch changes; if the post throws, the
// filter stays as it was.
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

// With no handler or no calculated column there is nothing to fill, but the row is still marked
// with the current pass so that calculated() does not come back for it. Otherwise the handler runs
// inside m_calc.fill(): while m_calc has a target, readingRow() reads from that row and
// writeCurrent() accepts calculated fields.
void Table::computeCalculated(HeldRow& row)
{
    if (!onCalcFields || m_columns->allStored()) {
        row.calcPass = m_calc.pass();
        return;
    }
    m_calc.fill(row, [this] { onCalcFields(*this); });
}

// Computes nothing itself: a row whose calcPass is not the new pass is filled when a calculated
// field of it is next read.
void Table::refreshCalculated() { m_calc.newPass(); }

// The row being filled at this moment is returned as it is. Otherwise a handler reading one
// calculated field to work out another would start filling the same row again, without end.
const HeldRow& Table::calculated(HeldRow& row)
{
    if (row.calcPass != m_calc.pass() && &row != m_calc.target())
        computeCalculated(row);
    return row;
}

// Texts made by the former function are kept in several places, and all must go: with the rows in
// the store, in each view's edit buffer and in each view's list of texts in order.
void Table::setRowText(RowText make)
{
    m_shared->rowText = std::move(make);
    m_store->forgetTexts();
    for (Table* view : m_shared->views) {
        view->m_buffer.hasText = false;
        view->m_order.texts().clear();
    }
}

const QByteArray& Table::rowText()
{
    static const QByteArray none;
    HeldRow* row = readingRow();
    // While a filter judges a row of the full order, m_judgedText points to that row's entry in
    // the order's list of texts. A null entry has not been made yet; it is filled here and found
    // ready by the next pass. During the filling of calculated fields the entry is left alone.
    if (m_judgedText && !m_calc.isFilling() && row == m_judged) {
        if (m_judgedText->isNull())
            *m_judgedText = textOf(*row);
        return *m_judgedText;
    }
    if (!row || !m_shared->rowText)
        return none;
    return textOf(*row);
}

// Makes the text once and keeps it in the row until a change of its values clears hasText. The row
// given must be the one readingRow() answers with, since the function reads its fields through
// this table.
const QByteArray& Table::textOf(HeldRow& row)
{
    if (!row.hasText) {
        row.text = m_shared->rowText(*this); // reads the fields of the row judged
        row.hasText = true;
    }
    return row.text;
}

// The sequence of these tests is a precedence: the row whose calculated fields are being filled,
// the row being judged, the edit buffer, and last the current row. With the buffer before the
// judged row, a filter run during an edit would judge the buffer in place of every row. Null means
// there is no row to read.
HeldRow* Table::readingRow() const
{
    if (HeldRow* target = m_calc.target())
        return target;
    if (m_judged)
        return m_judged;
    auto* self = const_cast<Table*>(this);
    if (isEditing())
        return &self->m_buffer;
    if (m_pos < 0 || m_pos >= int(m_ids.size()))
        return nullptr;
    return m_store->get(m_ids[size_t(m_pos)]);
}

// Renews this view's order if it is out of date, by the cheapest way open: copying that of another
// view, sorting the rows held, or asking the database. With withRows the whole table is read as
// well if it fits the capacity. Returns true when the order was renewed or rows were read, and
// rebuild() then judges every row rather than only those shown.
bool Table::reloadIfStale(bool withRows)
{
    const quint64 stamp = m_db.changeStamp(m_tableName);
    const bool fresh = m_loaded && stamp == m_stamp;
    const bool reread = !fresh || m_orderStale;
    Shared& shared = *m_shared;
    // Rows and order have stamps of their own. Another view may already have read the rows at this
    // stamp, and then only the order of this one is renewed.
    if (!fresh && (shared.rowsStale || shared.rowsStamp != stamp)) {
        m_store->clear();
        shared.rowsStale = false;
        shared.rowsStamp = stamp;
    }
    // Another view may hold every row already: this view's order is then
    // that of a view sorted alike, or sorted from the rows.
    const Table* twin = reread && m_store->isComplete() ? viewInThisOrder(stamp) : nullptr;
    if (twin)
        m_order.setIds(twin->m_order.ids());
    else if (reread && !fresh && m_store->isComplete())
        m_order.takeIdsOf(*m_store);
    // Sorting in memory needs as many ids as rows held. canSortHeld() and sortHeld() may each
    // refuse, and the order is then read from the database.
    if (twin
        || (reread && m_order.ids().size() == m_store->size() && m_order.canSortHeld(*m_store, *m_columns)
            && m_order.sortHeld(*m_store))) {
        m_orderStale = false;
        m_stamp = stamp;
        m_loaded = true;
    } else if (reread) {
        // The order alone: rows already held stay valid under a new order.
        m_order.readIds(m_db, m_tableName, m_columns->rowIdSql());
        m_orderStale = false;
        m_stamp = stamp;
        m_loaded = true;
    }
    // Answers true even if the order was current, because readMoreRows() may have replaced it
    // while matching it with the rows.
    if (withRows && !m_store->isComplete() && m_loaded && m_order.ids().size() <= m_store->capacity()) {
        loadWholeTable();
        return true;
    }
    return reread;
}

// Turns false as soon as the table closes, an edit begins or the stamp moves, which is why
// holdRowsAhead() asks again before each slice.
bool Table::readsAheadNow() const
{
    return isOpen() && !isEditing() && m_loaded && m_db.changeStamp(m_tableName) == m_stamp
           && m_order.ids().size() <= m_store->capacity();
}

// Reads up to the given number of further rows. False means that more remain; true means that all
// are held and the order has been brought in line with them.
bool Table::readMoreRows(size_t rows)
{
    // A reading begun while the rows held were current goes on; any other
    // starts again.
    const Shared& shared = *m_shared;
    if (!m_store->isReading() || shared.rowsStale || shared.rowsStamp != m_db.changeStamp(m_tableName)) {
        m_store->startReading(m_order.ids().size());
        m_shared->rowsStamp = m_db.changeStamp(m_tableName);
        m_shared->rowsStale = false;
    }
    if (!m_store->readMore(rows))
        return false;
    // The rows follow the order already known. Another process may have
    // written since it was read: the rows held then decide, sorted here or
    // by the database.
    if (m_store->size() == m_order.ids().size() && m_order.holdRows(*m_store))
        return true;
    // If the order has 100 ids and 101 rows were read, a row was added in between. The ids are
    // then taken from the rows and put in order again.
    m_order.takeIdsOf(*m_store);
    if (!m_order.canSortHeld(*m_store, *m_columns) || !m_order.sortHeld(*m_store))
        m_order.readIds(m_db, m_tableName, m_columns->rowIdSql());
    return true;
}

void Table::loadWholeTable()
{
    // A table above the capacity is not read whole, and its rows are then asked for one by one.
    if (m_store->isComplete() || !m_loaded || m_order.ids().size() > m_store->capacity())
        return;
    // Read as the engine keeps them, with no sort of whole rows.
    const quint64 stamp = m_db.changeStamp(m_tableName);
    readMoreRows(std::numeric_limits<size_t>::max());
    // The stamp from before the reading: a change noted while it ran still makes this view out of
    // date.
    m_stamp = stamp;
}

// Reads the rows in slices and then makes their texts, until the work is done or the budget is
// spent. The time is looked at only after a slice, so even a budget of 0 does one slice, and a
// call can overrun by the length of one. False asks for another call; true means there is nothing
// left to do or reading ahead does not apply now.
bool Table::holdRowsAhead(int budgetMs)
{
    constexpr size_t kSlice = 2000;
    QElapsedTimer spent;
    spent.start();
    while (readsAheadNow()) {
        if (m_store->isComplete()) {
            if (!m_shared->rowText || makeRowTexts(kSlice))
                return true;
        } else {
            readMoreRows(kSlice);
        }
        if (spent.elapsed() >= budgetMs)
            return false;
    }
    return true;
}

// After true, m_order.rows() stands index for index beside m_order.ids(), which judgeRows(),
// makeRowTexts() and shownRowWhere() rely on.
bool Table::holdRowOrder()
{
    if (!m_order.holdRows(*m_store))
        return false;
    // Filled as the filter asks for them.
    if (m_shared->rowText)
        m_order.holdTexts();
    return true;
}

// Does not bring an outdated view up to date: it only completes one that is open, loaded, current
// and not being edited.
void Table::holdAllRows()
{
    if (!isOpen() || isEditing() || !m_loaded || m_db.changeStamp(m_tableName) != m_stamp)
        return;
    loadWholeTable();
    prepareRowTexts();
}

void Table::prepareRowTexts() { makeRowTexts(std::numeric_limits<size_t>::max()); }

// Makes up to the given number of texts not yet made. False means that more are still to be made;
// true also covers the cases in which none can be made now.
bool Table::makeRowTexts(size_t most)
{
    if (!isOpen() || !m_shared->rowText || !m_store->isComplete() || !m_loaded
        || m_db.changeStamp(m_tableName) != m_stamp || !holdRowOrder())
        return true;
    const std::vector<HeldRow*>& rows = m_order.rows();
    std::vector<QByteArray>& texts = m_order.texts();
    size_t made = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!texts[i].isNull())
            continue;
        // Compared before counting: with a limit of 2000, the 2000th text is still made and the
        // next one needed ends the call.
        if (made++ == most)
            return false;
        m_judged = rows[i]; // the row the text's fields are read from
        // m_judged must be cleared on both ways out, or later field reads would go on answering
        // from this row.
        try {
            texts[i] = textOf(*m_judged);
        } catch (...) {
            m_judged = nullptr;
            throw;
        }
        m_judged = nullptr;
    }
    return true;
}

// Puts the accepted rows into m_ids, in this view's order. The candidates count only when the
// store is complete and inOrderOfAll is false; in the other cases every row of the table is
// judged, from memory or straight from a query.
void Table::judgeRows(const std::vector<qint64>& candidates, bool inOrderOfAll)
{
    std::vector<qint64> accepted;
    auto judge = [this](HeldRow* row, QByteArray* text = nullptr) { return accepts(row, text); };
    if (m_store->isComplete() && holdRowOrder()) {
        const std::vector<qint64>& all = m_order.ids();
        const std::vector<HeldRow*>& rows = m_order.rows();
        const bool withTexts = m_shared->rowText && m_order.holdsTexts();
        std::vector<QByteArray>& texts = m_order.texts();
        auto judgeAt = [&](size_t i) { return judge(rows[i], withTexts ? &texts[i] : nullptr); };
        if (inOrderOfAll) {
            for (size_t i = 0; i < all.size(); ++i)
                if (judgeAt(i))
                    accepted.push_back(all[i]);
        } else {
            // The candidates are rows shown before, in the same order: found
            // by walking the order alongside them. Should one be out of order,
            // the rest are looked up one by one.
            size_t at = 0;
            bool inStep = true;
            // With the order 7, 3, 9, 5 and the candidates 3 and 5, the walk passes 7, judges 3,
            // passes 9 and judges 5. The order is gone through once, however many candidates there
            // are.
            for (qint64 id : candidates) {
                if (inStep) {
                    const size_t from = at;
                    while (at < all.size() && all[at] != id)
                        ++at;
                    inStep = at < all.size();
                    if (inStep) {
                        if (judgeAt(at++))
                            accepted.push_back(id);
                        continue;
                    }
                    at = from;
                }
                HeldRow* row = m_store->find(id);
                if (row && judge(row))
                    accepted.push_back(id);
            }
        }
    } else {
        // The rows are not all in memory, so they are read in order and each is let go once
        // judged. Column 0 of the select list is the id that goes into the result.
        Statement st(m_db,
                     QStringLiteral("SELECT %1 FROM %2%3")
                         .arg(m_columns->selectList(), quoted(m_tableName), m_order.orderBy(m_columns->rowIdSql())));
        while (st.step()) {
            HeldRow row = m_store->readAside(st, 1);
            if (judge(&row))
                accepted.push_back(st.integer(0));
        }
    }
    // Replaced only when all rows are judged, so a filter that throws leaves the list as it was.
    m_ids = std::move(accepted);
}

// Runs the filter with its field reads directed to this row through m_judged, and rowText() to the
// given entry if there is one. Both pointers are cleared even when the filter throws, because
// readingRow() prefers m_judged to the current row. Without a filter in force every row passes.
bool Table::accepts(HeldRow* row, QByteArray* text)
{
    if (!filtering())
        return true;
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
}

// Renews order, calculated fields and shown ids, then sets the position and signals. The position
// goes to the first row unless keepPosition asks for the current one.
void Table::rebuild(bool keepPosition)
{
    const qint64 keptId = (keepPosition && m_pos >= 0 && m_pos < int(m_ids.size())) ? m_ids[size_t(m_pos)] : -1;
    refreshCalculated();
    const bool filtering = m_filtered && m_filter;
    // Asked before anything is read, while the filter's inputs of the last
    // pass are still known to it.
    const FilterScope scope = filtering && m_filterScope ? m_filterScope() : FilterScope::Unknown;
    const bool everyRow = scope == FilterScope::EveryRow;
    // Judging only the rows shown is enough when the filter has become stricter, provided that
    // m_ids came from a filter pass: a row left out then cannot be accepted now.
    const bool narrows = scope == FilterScope::WithinLastPass && m_shownByFilter;
    // The rows themselves are read only for the filter; a table shown
    // unfiltered reads the rows it shows, when it shows them.
    const bool reread = reloadIfStale(filtering && !everyRow);
    // Cleared before judging, so that after an exception the old list is not taken for the result
    // of this pass.
    m_shownByFilter = false;
    if (!filtering || everyRow) {
        m_ids = m_order.ids();
        m_shownByFilter = everyRow;
    } else if (narrows && !reread && m_store->isComplete()) {
        const std::vector<qint64> shown = m_ids;
        judgeRows(shown, false);
        m_shownByFilter = true;
    } else {
        judgeRows(m_order.ids(), true);
        m_shownByFilter = true;
    }
    int pos = m_ids.empty() ? -1 : 0;
    // A kept row that is no longer shown leaves its index behind: from index 4 with three rows
    // left, min(4, 2) gives 2, the last row. With no rows left the result is -1.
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

// Brings all open views up to date except those being edited. For a row under edit here nothing is
// rebuilt: the answer tells whether the stored row has since been changed or deleted. A new row
// has nothing stored to compare, so Insert reports Unchanged.
Table::Elsewhere Table::refresh()
{
    // Every view shows the rows as they are now, each read once.
    tellOthers([](Table& view) {
        if (!view.isEditing())
            view.rebuild(true);
    });
    if (m_state == TableState::Inactive || m_state == TableState::Insert)
        return Elsewhere::Unchanged;
    if (m_state == TableState::Edit) {
        std::vector<QVariant> stored;
        // A fetch without values means that the row no longer exists. Otherwise its stored values
        // are compared with those edit() kept.
        if (m_store->fetch(m_ids[size_t(m_pos)], &stored).values.empty())
            return Elsewhere::Deleted;
        return stored == m_originalStored ? Elsewhere::Unchanged : Elsewhere::Changed;
    }
    rebuild(true);
    return Elsewhere::Unchanged;
}

// Each view hears the signal for itself, so one that is being edited keeps its buffer and position
// while the others read again.
void Table::onRolledBack()
{
    if (!isOpen())
        return;
    // What the transaction wrote into the rows held is undone with it.
    forgetRowsHeld();
    if (isEditing())
        return; // re-read at the next move
    try {
        rebuild(true);
    } catch (...) {
        // The rows are re-read at the next move.
    }
}

// Signals only a real change of index; the callers look after m_bof and m_eof themselves.
void Table::setPosition(int pos)
{
    if (pos == m_pos)
        return;
    m_pos = pos;
    emit currentChanged();
}

// Goes through rebuild(), so a pass begun here sees what others have written since. next() and
// prior() walk the list as it stands.
void Table::first()
{
    requireOpen();
    checkBrowseMode();
    rebuild();
}

// On the last row the position stays and only m_eof is set. With three rows the first two calls go
// to 1 and 2, and the third leaves 2 and sets m_eof, so a loop that tests for the end after each
// row has handled the last one.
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

// The mirror of next(): arriving at row 0 does not set m_bof, only a further call from there does.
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
    // An index outside the list is ignored before the edit is ended, so it leaves an edit under
    // way untouched.
    requireOpen();
    if (row < 0 || row >= int(m_ids.size()))
        return;
    checkBrowseMode();
    m_eof = m_bof = false;
    setPosition(row);
}

// Moves to the first shown row whose column equals the value: numbers are compared as doubles,
// texts exactly, with case. A null field matches nothing, not even a null value. If no row
// matches, the position stays, though an edit under way has been ended; an unknown column throws.
bool Table::locate(const QString& column, const QVariant& value)
{
    requireOpen();
    checkBrowseMode();
    const int col = columnIndex(column);
    if (col < 0)
        throw programFault(QStringLiteral("%1: field '%2' not found").arg(m_tableName, column));
    const bool numeric = m_columns->at(col).kind != FieldKind::Text;
    // Looking through every row: read them all at once rather than one by one.
    if (m_loaded && m_db.changeStamp(m_tableName) == m_stamp)
        loadWholeTable();
    // A search runs this at every key over every card shown: no copy of a
    // text, and no lookup of a row, per row.
    const QString wantedText = numeric ? QString() : value.toString();
    const double wantedNumber = numeric ? value.toDouble() : 0;
    auto matches = [&](const HeldRow* row) {
        if (!row || size_t(col) >= row->values.size())
            return false;
        const RowValues& v = row->values;
        if (v.isNull(size_t(col)))
            return false;
        if (numeric)
            return v.number(size_t(col)) == wantedNumber;
        // A null pointer means that the field is not held as a text; its QVariant form is compared
        // instead.
        if (const QString* text = v.text(size_t(col)))
            return *text == wantedText;
        return v[size_t(col)].toString() == wantedText;
    };
    const int found = shownRowWhere(matches);
    if (found < 0)
        return false;
    m_eof = m_bof = false;
    setPosition(found);
    return true;
}

// Returns the index in m_ids of the first row that satisfies matches, or -1. The function given
// must cope with a null row, as get() may find none for an id.
int Table::shownRowWhere(const std::function<bool(const HeldRow*)>& matches)
{
    size_t i = 0;
    if (m_store->isComplete() && holdRowOrder()) {
        // The rows shown are in the order of all: their rows are found by
        // walking that order alongside them.
        const std::vector<qint64>& all = m_order.ids();
        const std::vector<HeldRow*>& rows = m_order.rows();
        size_t at = 0;
        for (; i < m_ids.size(); ++i) {
            while (at < all.size() && all[at] != m_ids[i])
                ++at;
            if (at == all.size())
                break; // out of step: the rest are looked up one by one
            if (matches(rows[at++]))
                return int(i);
        }
    }
    // Goes on from the index at which the walk stopped, or from 0 if there was no walk. After a
    // complete walk without a match, i is already at the end and nothing is looked up here.
    for (; i < m_ids.size(); ++i)
        if (matches(m_store->get(m_ids[i])))
            return int(i);
    return -1;
}

// Gives an invalid QVariant for a row or column out of range. Calculated fields are filled only
// when one of them is asked for.
QVariant Table::valueAt(int row, int column)
{
    if (row < 0 || row >= int(m_ids.size()) || column < 0 || column >= m_columns->count())
        return {};
    // An edited row is read from the buffer, so what is typed shows in the list before it is
    // stored. While inserting, m_pos still names an existing row, which must not show the new
    // row's values.
    HeldRow* r = (row == m_pos && m_state == TableState::Edit) ? &m_buffer : m_store->get(m_ids[size_t(row)]);
    if (!r || size_t(column) >= r->values.size())
        return {};
    if (m_columns->at(column).calculated)
        calculated(*r);
    return r->values[size_t(column)];
}

// Reads whichever row readingRow() names, so filters, handlers and forms share this one way to a
// value. The const_cast is for filling calculated fields on demand.
QVariant Table::currentValue(int column) const
{
    if (column < 0 || column >= m_columns->count())
        return {};
    HeldRow* row = readingRow();
    if (!row || size_t(column) >= row->values.size())
        return {};
    if (m_columns->at(column).calculated)
        const_cast<Table*>(this)->calculated(*row);
    return row->values[size_t(column)];
}

// A calculated field can be written only while its row is being filled; that neither marks the
// record as modified nor signals. Every other field goes into the edit buffer, except the id, by
// which post() finds the row to update.
void Table::writeCurrent(int column, const QVariant& normalised)
{
    const ColumnInfo& c = m_columns->at(column);
    if (c.calculated) {
        HeldRow* target = m_calc.target();
        if (!target)
            throw programFault(
                QStringLiteral("%1: the calculated field '%2' cannot be modified").arg(m_tableName, c.name));
        if (size_t(column) < target->values.size())
            target->values.set(size_t(column), normalised);
        return;
    }
    requireEditing();
    if (column == m_columns->idColumn())
        throw programFault(QStringLiteral("%1: the field '%2' cannot be modified").arg(m_tableName, c.name));
    m_buffer.values.set(size_t(column), normalised);
    // From here on checkBrowseMode() posts the record instead of cancelling it.
    m_modified = true;
    m_buffer.calcPass = 0; // filled again when next read
    m_buffer.hasText = false;
    emit fieldChanged(column);
}

void Table::startNewRow(bool atEnd)
{
    requireOpen();
    checkBrowseMode();
    m_buffer = HeldRow();
    m_buffer.values.resize(size_t(m_columns->count()));
    // The index at which post() will show the new row: with five rows, append() gives 5, and
    // insert() on row 2 gives 2. Without a current row it is the end.
    m_insertAt = atEnd || m_pos < 0 ? int(m_ids.size()) : m_pos;
    // Set before onNewRecord runs, since writeCurrent() accepts stored fields only in an editing
    // state. If a handler throws, the table goes back to browsing.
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

// Reads the row again from the database before it is changed. m_originalStored keeps it as stored,
// for post() to find out whether someone else wrote it meanwhile. An empty table begins a new row
// instead.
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
    HeldRow fresh = m_store->fetch(id, &m_originalStored, m_db.inTransaction());
    if (fresh.values.empty()) {
        // That the row is gone shows that the rows held are out of date, so all views read again.
        forgetRowsHeld();
        throw AppError(
            UserText("[ERR_DB_RECORD_ELIMINATO]", "Another user deleted this record: it can no longer be changed"));
    }
    // The row's text, and the ranks of what changed since it was read, are
    // made again; the other rows keep theirs.
    HeldRow* held = m_store->find(id);
    if (held && held->values.size() == fresh.values.size()) {
        // The comparison has to come before the values held are replaced, or no column would
        // differ.
        const std::vector<int> changed = RowWriter::changedColumns(*m_columns, *held, fresh);
        held->values = fresh.values;
        forgetMadeFrom(*held, changed);
    } else {
        // With no earlier values to compare, the changed columns are unknown: the ranks of all
        // rows and the texts of this view's order are given up.
        m_store->put(id, fresh);
        m_order.texts().clear();
        m_store->dropAllRanks();
    }
    // What changedColumns() compares the buffer with; taken before fresh is moved away.
    m_readValues = fresh.values.toVector();
    m_buffer = std::move(fresh);
    m_buffer.values.loosen(); // what is typed adds no texts to those held
    m_modified = false;
    refreshCalculated();
    m_state = TableState::Edit;
    emit stateChanged();
    emit currentChanged();
}

// Must follow each write of our own, or the next reload would take it for someone else's and read
// everything again. If the stamp goes from 7 to 8, a view at 7 is lifted to 8, while one at 5 was
// already out of date and stays so.
void Table::rememberOwnWrite()
{
    // Every view takes the write, and the rows held with them: those that
    // were current stay so.
    const quint64 before = m_db.changeStamp(m_tableName);
    m_db.noteWrite(m_tableName);
    const quint64 after = m_db.changeStamp(m_tableName);
    for (Table* view : m_shared->views)
        if (view->m_loaded && view->m_stamp == before)
            view->m_stamp = after;
    if (!m_shared->rowsStale && m_shared->rowsStamp == before)
        m_shared->rowsStamp = after;
}

// The value as it was in the database when edit() read it, whatever has been typed since. Invalid
// outside Edit and for unknown columns.
QVariant Table::storedValue(const QString& column) const
{
    const int index = columnIndex(column);
    if (m_state != TableState::Edit || index < 0 || size_t(index) >= m_originalStored.size())
        return {};
    return m_originalStored[size_t(index)];
}

// In a new row every field that is not null counts as changed; in an edited one, every field that
// differs from what edit() read. Calculated fields lie beyond storedCount() and are left out, as
// is the id.
std::vector<int> Table::changedColumns() const
{
    std::vector<int> changed;
    if (!isEditing())
        return changed;
    for (int i = 0; i < m_columns->storedCount(); ++i) {
        const QVariant now = m_buffer.values[size_t(i)];
        const bool differs = m_state == TableState::Insert
                                 ? !now.isNull()
                                 : size_t(i) >= m_readValues.size() || now != m_readValues[size_t(i)];
        if (differs && i != m_columns->idColumn())
            changed.push_back(i);
    }
    return changed;
}

// To be called when the row already has its new values, because the ranks of the given columns are
// made from them. Text and calculated fields are only marked, and made again when next read. Each
// view's order keeps texts of its own, so all views must forget this one.
void Table::forgetMadeFrom(HeldRow& row, const std::vector<int>& columns)
{
    for (int column : columns)
        m_store->rankAgain(column, row);
    row.calcPass = 0;
    row.hasText = false;
    row.text.clear();
    for (Table* view : m_shared->views)
        view->m_order.forgetText(&row);
}

// For a change whose old values are unknown: naming all columns makes followChanged() treat a
// stored sort key as changed.
std::vector<int> Table::everyStoredColumn() const
{
    std::vector<int> columns(size_t(m_columns->storedCount()));
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i] = int(i);
    return columns;
}

// Returns the row's index in m_ids; on a negative result the callers leave m_pos as it is.
int Table::placeInOrder(qint64 id, const HeldRow& row) { return m_order.place(id, row, *m_store, *m_columns, m_ids); }

// Settles position and signals after one row was added, removed or moved in m_ids. The row that
// was current is looked up by id, because its index may have shifted. Views are reset only if the
// list changed, and the current row is announced only if it is another one or its contents
// changed.
void Table::showChange(qint64 wasCurrent, bool rowsMoved, bool currentRowChanged)
{
    const auto at = std::find(m_ids.begin(), m_ids.end(), wasCurrent);
    if (wasCurrent >= 0 && at != m_ids.end()) {
        rowsMoved = rowsMoved || int(at - m_ids.begin()) != m_pos;
        m_pos = int(at - m_ids.begin());
    } else {
        // The current row is no longer shown: the one after it is current.
        const int pos = m_ids.empty() ? -1 : std::clamp(m_pos, 0, int(m_ids.size()) - 1);
        // If the last of five rows was current and is removed, clamp(4, 0, 3) makes index 3
        // current.
        currentRowChanged = currentRowChanged || pos != m_pos || wasCurrent >= 0;
        m_pos = pos;
    }
    if (m_ids.empty())
        m_eof = m_bof = true;
    else if (currentRowChanged)
        m_eof = m_bof = false;
    refreshCalculated();
    if (rowsMoved)
        emit viewReset();
    if (currentRowChanged) {
        emit stateChanged();
        emit currentChanged();
    }
}

// Applies a change made through another view. The columns tell whether the row must move in the
// order, and the filter whether it is still shown, newly shown or taken out.
void Table::followChanged(qint64 id, const std::vector<int>& columns)
{
    if (!m_loaded)
        return; // read at the next pass
    const bool keyChanged = std::any_of(columns.begin(), columns.end(),
                                        [this](int column) { return m_order.sortsBy(column); });
    HeldRow* row = m_store->find(id);
    if (!row) {
        // A row that is not held cannot be placed here. With a changed sort key the whole order is
        // renewed at the next pass; otherwise the order still holds.
        if (keyChanged)
            m_loaded = false;
        return;
    }
    const qint64 was = currentId();
    const auto shownAt = std::find(m_ids.begin(), m_ids.end(), id);
    const bool wasShown = shownAt != m_ids.end();
    // A row being edited here stays shown as it is, whatever was stored.
    const bool show = isEditing() && was == id ? wasShown : accepts(row);
    if (keyChanged)
        m_order.placeInIds(id, *row, *m_store, *m_columns);
    bool moved = false;
    // A row shown before and after without a key change keeps its place, and the list is not reset
    // for it.
    if (show && (keyChanged || !wasShown)) {
        m_order.placeShown(id, *row, *m_store, *m_columns, m_ids);
        moved = true;
    } else if (!show && wasShown) {
        m_ids.erase(shownAt);
        moved = true;
    }
    showChange(was, moved, was == id);
}

// Takes a row that another view has stored: into the full order in any case, into the shown list
// only if the filter accepts it. The current row remains the same.
void Table::followAdded(qint64 id)
{
    HeldRow* row = m_store->find(id);
    if (!m_loaded || !row) {
        m_loaded = false; // read at the next pass
        return;
    }
    const qint64 was = currentId();
    const std::vector<qint64>& all = m_order.ids();
    // Without sort keys the rows stand by id. After 3 and 8 a new 12 belongs at the end, where it
    // is inserted, while a new 5 has to be moved to its place.
    const bool last = m_order.columns().empty() && (all.empty() || all.back() < id);
    m_order.insertHeld(all.size(), id, *row, *m_store);
    if (!last)
        m_order.placeInIds(id, *row, *m_store, *m_columns);
    const bool show = accepts(row);
    if (show)
        m_order.placeShown(id, *row, *m_store, *m_columns, m_ids);
    showChange(was, show, false);
}

// A row that this view did not show leaves only the full order, and nothing is signalled.
void Table::followRemoved(qint64 id)
{
    const qint64 was = currentId();
    m_order.removeId(id);
    // A row being edited here stays: storing it finds it gone.
    if (isEditing() && was == id)
        return;
    const auto at = std::find(m_ids.begin(), m_ids.end(), id);
    if (at == m_ids.end())
        return;
    m_ids.erase(at);
    showChange(was, true, was == id);
}

// Takes over a row that was written by other means than post(). Only the columns named are set in
// the row held, without reading it from the database.
void Table::takeWrittenRow(qint64 id, const QList<QPair<QString, QVariant>>& values)
{
    rememberOwnWrite();
    // Taken even when another terminal wrote meanwhile: the row shows what
    // was just stored, and the rest is read again at the next pass anyway.
    HeldRow* held = m_store->find(id);
    std::vector<int> columns;
    for (const auto& [name, value] : values) {
        const int column = m_columns->storedIndex(m_tableName, name);
        if (held)
            held->values.set(size_t(column), value);
        // Collected even when the row is not held here, since the other views need to know whether
        // one of their sort keys changed.
        columns.push_back(column);
    }
    if (held)
        forgetMadeFrom(*held, columns);
    tellOthers([&](Table& view) { view.followChanged(id, columns); });
    if (!isOpen() || !held)
        return; // read when next shown
    // The position follows the row only if it was the current one, and only then is onAfterPost
    // called.
    const bool keyChanged = std::any_of(columns.begin(), columns.end(),
                                        [this](int column) { return m_order.sortsBy(column); });
    const bool isCurrentRow = currentId() == id;
    bool moved = false;
    if (keyChanged) {
        const int placed = placeInOrder(id, *held);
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

// Takes over a row inserted by other means than post() and makes it current. Columns not named in
// values stay null in the row held.
void Table::takeNewRow(qint64 id, const QList<QPair<QString, QVariant>>& values)
{
    rememberOwnWrite();
    HeldRow row;
    row.values.resize(size_t(m_columns->count()));
    if (m_columns->idColumn() >= 0)
        row.values.set(size_t(m_columns->idColumn()), id);
    for (const auto& [name, value] : values)
        row.values.set(size_t(m_columns->storedIndex(m_tableName, name)), value);
    HeldRow& held = m_store->put(id, std::move(row));
    tellOthers([id](Table& view) { view.followAdded(id); });
    if (!isOpen())
        return;
    if (isEditing()) {
        // The list and position belong to the edit under way, so the new row is not put in now.
        m_loaded = false; // read when next shown
        return;
    }
    const bool last = m_order.columns().empty() && (m_order.ids().empty() || m_order.ids().back() < id);
    m_order.insertHeld(m_order.ids().size(), id, held, *m_store);
    // Added without asking the filter, so that the new row can become current; placeInOrder() then
    // moves it to its place.
    m_ids.push_back(id);
    // In the order of the ids: last, found without reading any row.
    m_pos = last ? int(m_ids.size()) - 1 : placeInOrder(id, held);
    m_eof = m_bof = false;
    refreshCalculated();
    emit viewReset();
    emit stateChanged(); // as after a post: the row is stored, the table browsing
    emit currentChanged();
    if (onAfterPost)
        onAfterPost(*this);
}

// Takes out a row that has been deleted. The other views are told even if this one is closed or
// does not show the row.
void Table::takeRemovedRow(qint64 id)
{
    rememberOwnWrite();
    m_store->erase(id);
    tellOthers([id](Table& view) { view.followRemoved(id); });
    if (!isOpen())
        return;
    m_order.removeId(id);
    const auto shown = std::find(m_ids.begin(), m_ids.end(), id);
    if (shown == m_ids.end())
        return;
    const int at = int(shown - m_ids.begin());
    m_ids.erase(shown);
    // With four rows and index 2 current, removing index 0 moves the position to 1, which is the
    // same row. Removing index 2 leaves 2, now the following row. If index 3 was current and is
    // removed, the position falls back to 2.
    if (m_pos > at || m_pos >= int(m_ids.size()))
        m_pos = m_ids.empty() ? -1 : std::max(m_pos - 1, 0);
    m_eof = m_ids.empty();
    emit viewReset();
    emit currentChanged();
}

// Stores the buffer, then takes the stored row into the rows held, puts it in its place and tells
// the other views. Up to the commit the state and buffer are untouched, so after a refused write
// the record is still being edited and can be corrected or cancelled.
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
    const bool inserted = m_state == TableState::Insert;
    qint64 id = -1;
    if (inserted) {
        id = m_writer->insert(m_buffer.values.toVector());
    } else {
        id = m_ids[size_t(m_pos)];
        // Optimistic locking: the row is written only if nobody changed it
        // since it was read for editing.
        if (!m_writer->update(id, m_buffer.values.toVector(), m_originalStored)) {
            // Read again only to tell a deleted row from a changed one in the message.
            const bool exists = !m_store->fetch(id).values.empty();
            throw AppError(staleRowRefusal(exists));
        }
    }
    rememberOwnWrite();
    if (posting)
        onPosting.run(*this);
    if (together)
        together->commit();

    // The row is read back because the database may have stored it differently from what was
    // typed, for example through column defaults. If it cannot be found, the buffer stands in for
    // it.
    HeldRow stored = m_store->fetch(id);
    if (stored.values.empty())
        stored = m_buffer;
    HeldRow* held = m_store->find(id);
    // Which columns changed can be told only for an edited row that is still held with the same
    // number of values. An edited row that fails this costs the ranks of all rows.
    const bool comparable = !inserted && held && held->values.size() == stored.values.size();
    std::vector<int> changed;
    if (comparable)
        changed = RowWriter::changedColumns(*m_columns, *held, stored);
    else if (!inserted)
        m_store->dropAllRanks();
    const bool keyChanged = std::any_of(changed.begin(), changed.end(),
                                        [this](int column) { return m_order.sortsBy(column); });
    if (comparable) {
        // Only its own search text and calculated fields are made again,
        // and its ranks in the columns changed; every other row keeps what
        // is held.
        held->values = std::move(stored.values);
        forgetMadeFrom(*held, changed);
    } else {
        held = &m_store->put(id, std::move(stored));
    }
    bool moved = false;
    if (inserted) {
        // The place among the shown rows is turned into one in the full order, just before the row
        // shown there. With 4, 6, 8, 9 in all, 6 and 9 shown and at = 1, allAt is 3, the index of
        // 9.
        const int at = std::clamp(m_insertAt, 0, int(m_ids.size()));
        const std::vector<qint64>& all = m_order.ids();
        const size_t allAt = at < int(m_ids.size())
                                 ? size_t(std::find(all.begin(), all.end(), m_ids[size_t(at)]) - all.begin())
                                 : all.size();
        m_order.insertHeld(allAt, id, *held, *m_store);
        m_ids.insert(m_ids.begin() + at, id);
        m_pos = at;
        m_eof = m_bof = false;
        moved = true;
    }
    // A row changed in place keeps its place when no sort key changed.
    if (inserted || keyChanged || !comparable) {
        const int placed = placeInOrder(id, *held);
        moved = moved || placed != m_pos;
        if (placed >= 0)
            m_pos = placed;
    }
    refreshCalculated();
    // State and buffer are settled before any view or slot is told, so that they find a table that
    // is browsing.
    m_state = TableState::Browse;
    m_modified = false;
    m_buffer = HeldRow();
    if (inserted)
        tellOthers([id](Table& view) { view.followAdded(id); });
    else if (comparable)
        tellOthers([&](Table& view) { view.followChanged(id, changed); });
    else
        tellOthers([&](Table& view) { view.followChanged(id, everyStoredColumn()); });
    if (moved)
        emit viewReset();
    emit stateChanged();
    emit currentChanged();
    if (onAfterPost)
        onAfterPost(*this);
}

// startNewRow() did not move m_pos, so after a cancelled insert the row that was current before is
// current again.
void Table::cancel()
{
    if (!isEditing())
        return;
    m_state = TableState::Browse;
    m_modified = false;
    m_buffer = HeldRow();
    emit stateChanged();
    emit currentChanged();
}

// Ends an edit before a move: changes are posted, an untouched record is dropped, and so is a new
// row that holds only its defaults. An exception from post() passes through, so the caller stops
// before moving and the user stays on the record.
void Table::checkBrowseMode()
{
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

// A row not yet stored is only cancelled. Changes to an edited row are posted before it is
// deleted. onBeforeDelete can stop the deletion by throwing, as nothing has been deleted by then.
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
    // The row leaves the lists whether or not the database still had it; only afterwards is the
    // user told that someone else was first.
    const bool gone = m_writer->remove(id);
    takeRemovedRow(id);
    if (!gone)
        throw AppError(UserText("[ERR_DB_GIA_ELIMINATO]", "Another user had already deleted this record"));
}

}
