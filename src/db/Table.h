#pragma once
#include "db/CalculatedFields.h"
#include "db/Field.h"
#include "db/HeldRow.h"
#include "db/RowOrder.h"
#include "db/TableColumns.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Database;
class RowStore;
class RowWriter;

enum class TableState { Inactive, Browse, Edit, Insert };

// A table of the database as the windows see it: a current row, a sort list, an
// optional record filter decided row by row by a callback, and an edit cycle
// (append / insert / edit, then post or cancel) with events around it. It is
// the cursor over parts of one job each: the columns (TableColumns), the rows
// held (RowStore), their order (RowOrder), the calculated fields' passes
// (CalculatedFields) and the writing of rows (RowWriter).
//
// A table may be a view over the rows another one holds: the rows are held
// once, and each view has its own sort keys, record filter and its switch,
// rows shown, current row and edit cycle. A change through any view (a post,
// a deletion, a change notice, a refresh after another terminal's change)
// updates the one store and every view: the row takes its place in each
// view's order and is judged by each view's filter, and each view's signals
// fire as they would for its own change.
//
// The rows shown are the table's ids in the sort order, narrowed by the filter
// when it is on. They are rebuilt when the table is opened, re-sorted,
// filtered on or off, or moved to its first row; a row posted moves to its
// place in that order at once. Row values come from a cache: a table small
// enough is read into it whole the first time the filter or a search needs
// every row; until then, and for larger tables, it holds the rows that were
// read.
//
// Calculated fields are not kept with the row: the calc-fields event fills
// them again for a row read in a later pass than the one that filled them. A
// pass is a rebuild of the rows shown, an edit, or a call to
// refreshCalculated() (a grid repaint, a report), so a value that depends on
// the time stays current while the event need ask for the time only once per
// pass.
class Table : public QObject {
    Q_OBJECT
public:
    using Event = std::function<void(Table&)>;
    using RecordFilter = std::function<bool(Table&)>;

    Table(Database& db, QString tableName, QObject* parent = nullptr);
    // A view over the rows `over` holds, with its columns, events, record
    // filter and row text, sorted as it is; closed and unfiltered until
    // opened and filtered on its own.
    explicit Table(Table& over, QObject* parent = nullptr);
    ~Table() override;

    QString tableName() const { return m_tableName; }
    Database& database() const { return m_db; }

    void open();
    void close();
    bool isOpen() const { return m_state != TableState::Inactive; }
    TableState state() const { return m_state; }
    bool isEditing() const { return m_state == TableState::Edit || m_state == TableState::Insert; }
    bool isModified() const { return m_modified; }

    // One key a line: "[Name] ASC", "Name", "Name DESC". Unknown names raise an
    // error and leave the order as it was. Applied at once on an open table.
    void setSortedBy(const QStringList& keys);
    QStringList sortedBy() const { return m_order.keys().given; }
    // The sort keys as columns of the table (known once it is open).
    using SortColumn = db::SortColumn;
    const std::vector<SortColumn>& sortColumns() const { return m_order.columns(); }

    void setRecordFilter(RecordFilter filter) { m_filter = std::move(filter); }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // Calculated columns, filled by the calc-fields event for every row read.
    void addCalculatedField(const QString& name, FieldKind kind);
    // Starts a new pass: calculated fields read from now on are filled again.
    void refreshCalculated();
    // The current pass; no two passes of any tables have the same number.
    quint64 calcPass() const { return m_calc.pass(); }

    // A text made from each row once per reading of the row from the
    // database, not once per pass: for a search that joins and folds the same
    // fields of every row at every pass. Only stored fields may be read. The
    // text is bytes, in whatever encoding its maker chooses: held for every
    // row, UTF-8 takes half the memory of a QString.
    using RowText = std::function<QByteArray(Table&)>;
    void setRowText(RowText make);
    bool hasRowText() const;
    // The text of the row the fields are read from.
    const QByteArray& rowText();
    // Makes the text of every row held now, where none was made yet: for a
    // window whose search runs at every key, so that its first key finds the
    // texts made. Rows not held, or changed since read, get theirs at the
    // next pass as before.
    void prepareRowTexts();
    // Reads ahead of need, while the program waits for the user: every row
    // of a table small enough to be held whole, and their row texts, so that
    // the first search, filter or re-sort reads nothing. Does nothing while
    // a row is edited or when the order held is no longer current (the next
    // pass reads again anyway).
    void holdAllRows();
    // The same a slice at a time, so that the program serves the user in
    // between: reads and makes for about `budgetMs` milliseconds and answers
    // whether all is done (or there is nothing to do now).
    bool holdRowsAhead(int budgetMs);

    // What the filter is known to accept, asked before a filtered pass. A
    // filter that accepts every row (an empty search text) needs no row read;
    // one that accepts only rows it accepted in the last pass (a search text
    // made longer) judges only the rows shown, when neither the rows nor
    // their order changed since.
    enum class FilterScope { Unknown, EveryRow, WithinLastPass };
    void setFilterScope(std::function<FilterScope()> scope) { m_filterScope = std::move(scope); }
    void setDisplayFormat(const QString& column, const QString& format);
    // The caption token that messages about the column name it by, as the
    // windows show it ("[PREZZO_ACQUISTO]"); without one they use its name.
    void setDisplayLabel(const QString& column, const QString& token);
    // Tables of at most this many rows are held whole in memory; larger ones
    // keep only the rows read lately.
    void setCacheCapacity(size_t rows);

    Event onNewRecord;
    Event onCalcFields;
    Event onBeforeDelete; // may throw to cancel
    // A further write of the post: `run` runs once the row is written, in
    // the same transaction, so that what it writes is stored with the row or
    // not at all (when it throws, the row stays in editing as it was). The
    // fields still read the values being stored, storedValue() those the
    // edit began with. `applies`, asked first, says whether there is
    // anything to write: a post without it takes no transaction of its own.
    struct PostingStep {
        std::function<bool(Table&)> applies;
        Event run;
    };
    PostingStep onPosting;
    Event onAfterPost;

    // Navigation over the rows shown.
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_ids.empty(); }
    int recordCount() const { return int(m_ids.size()); }
    int currentRow() const { return m_pos; } // -1 when nothing is shown
    bool locate(const QString& column, const QVariant& value);

    // Fields of the current row.
    int columnCount() const { return m_columns->count(); }
    const ColumnInfo& column(int index) const { return m_columns->at(index); }
    int columnIndex(const QString& name) const; // -1 when unknown, any letter case
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    Field field(const QString& name);
    Field field(int index) { return Field(this, index); }

    // Any row shown, without moving: for grids and reports.
    QVariant valueAt(int row, int column);

    // Change notices of the data layer's operations, which write the rows
    // themselves: the table takes what was written into the rows it holds
    // without reading them again. `values` are stored columns by name, as the
    // fields give them (numbers and days as double, texts as QString).
    //
    // Row `id` now holds `values`: its search text and calculated fields are
    // made again when next needed, the ranks of those columns alone are
    // dropped, and it moves in the order only when a sort key changed.
    void takeWrittenRow(qint64 id, const QList<QPair<QString, QVariant>>& values);
    // Row `id` was added with `values` (the other columns null): it takes its
    // place in the order and becomes the current row.
    void takeNewRow(qint64 id, const QList<QPair<QString, QVariant>>& values);
    // Row `id` was deleted: it leaves the rows shown, and the row after it
    // (the one before, when it was the last) becomes current.
    void takeRemovedRow(qint64 id);

    // Edit cycle.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    // Ends an edit the way moving away from a row does: a changed row is
    // posted, an unchanged one abandoned.
    void checkBrowseMode();
    // While editing a stored row, a column's value as it was read when the
    // edit began (a date as its stored text); null for a new row.
    QVariant storedValue(const QString& column) const;
    // While editing, the stored columns whose values the edit changed from
    // those it read (for a new row, those not null).
    std::vector<int> changedColumns() const;

    // After another terminal changed the table: the rows shown are read
    // again, in this table and every view over its rows, the current one
    // kept where it is still shown. A row being
    // edited keeps what was typed (storing it checks it as ever); the answer
    // says how it stands in the database now.
    enum class Elsewhere { Unchanged, Changed, Deleted };
    Elsewhere refresh();

    // Used by Field.
    // A text shares the row's own (the record filter reads every field of
    // every row): no copy of it is made.
    QVariant currentValue(int column) const;
    void writeCurrent(int column, const QVariant& normalised);

signals:
    void viewReset();      // the rows shown were rebuilt
    void currentChanged(); // another row became current, or its values changed
    void stateChanged();
    void fieldChanged(int column);

private:
    void rebuild(bool keepPosition = false);
    // Re-reads the order of the rows when they changed or were re-sorted;
    // with `withRows`, also every row of a table small enough to be held whole.
    // Returns whether the order or the rows were read again.
    bool reloadIfStale(bool withRows);
    void loadWholeTable();
    bool readsAheadNow() const;
    // The position of the first row shown that `matches`, or -1.
    int shownRowWhere(const std::function<bool(const HeldRow*)>& matches);
    // Reads the next `rows` rows of a reading of the whole table; true, the
    // rows in this view's order, once every row is held.
    bool readMoreRows(size_t rows);
    // Makes the texts of at most `most` rows held; true when none is left.
    bool makeRowTexts(size_t most);
    // The rows held in the order of all, and their texts when the table
    // makes some; false when a row is not held.
    bool holdRowOrder();
    void judgeRows(const std::vector<qint64>& candidates, bool inOrderOfAll);
    // The row the fields are read from (the one judged, being calculated,
    // edited, or the current one), or null.
    HeldRow* readingRow() const;
    const HeldRow& calculated(HeldRow& row);
    void computeCalculated(HeldRow& row);
    // The row text of `row`, made from the row the fields are read from.
    const QByteArray& textOf(HeldRow& row);
    // Moves a posted row to its place in the sort order; returns its position.
    int placeInOrder(qint64 id, const HeldRow& row);
    void onRolledBack();
    void setPosition(int pos);
    void startNewRow(bool atEnd);
    void requireOpen() const;
    void requireEditing() const;
    // What is made from a held row's values and kept beside it, after they
    // changed in `columns`: its search text and calculated fields, made
    // again when next needed, and its ranks in those columns.
    void forgetMadeFrom(HeldRow& row, const std::vector<int>& columns);
    std::vector<int> everyStoredColumn() const;
    void rememberOwnWrite();
    // The rows held may no longer be those stored: every view reads its
    // order again, and the rows, at its next pass.
    void forgetRowsHeld();
    bool othersOpen() const;
    // Another view whose order of every row held is the one this view's keys
    // give, as of `stamp`; null when there is none.
    const Table* viewInThisOrder(quint64 stamp) const;
    qint64 currentId() const; // -1 when no row is current
    // Whether the record filter, when on, accepts the row.
    bool accepts(HeldRow* row, QByteArray* text = nullptr);
    bool filtering() const { return m_filtered && m_filter; }
    // Another view's change to the rows held, taken into this view.
    void followChanged(qint64 id, const std::vector<int>& columns);
    void followAdded(qint64 id);
    void followRemoved(qint64 id);
    // The current row found again after the rows shown changed; the signals
    // of a change to the rows shown.
    void showChange(qint64 wasCurrent, bool rowsMoved, bool currentRowChanged);
    void tellOthers(const std::function<void(Table&)>& take);

    Database& m_db;
    QString m_tableName;
    // What the views over one table's rows share.
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    TableColumns* m_columns;
    RowStore* m_store;
    RowWriter* m_writer;
    RowOrder m_order;          // every row, in order
    std::vector<qint64> m_ids; // rows shown, in order
    CalculatedFields m_calc;
    bool m_filtered = false;
    RecordFilter m_filter;

    TableState m_state = TableState::Inactive;
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;

    quint64 m_stamp = 0;
    bool m_loaded = false;
    bool m_orderStale = false;

    std::function<FilterScope()> m_filterScope;
    bool m_shownByFilter = false;       // the rows shown are the last filtered pass
    HeldRow* m_judged = nullptr;        // row under the record filter
    QByteArray* m_judgedText = nullptr; // its text's place beside the order, in an ordered pass
    HeldRow m_buffer;
    std::vector<QVariant> m_originalStored;
    std::vector<QVariant> m_readValues; // the row as the edit read it
    bool m_modified = false;
    int m_insertAt = -1;
};

}
