/*
 * Lists the journal in two steps: reload() turns the criteria and order into one query and keeps
 * the IDs it returns, and row() later has page() fetch the rows around an index by those IDs or
 * take them from the cache. New criteria or a new order take effect at the next reload(), which
 * also drops the cached pages, since these are numbered by position in the ID list.
 */
#include "data/JournalView.h"

#include "db/Collation.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Engine.h"

#include <QDate>

namespace data {

namespace {

QDate dateOf(double day) { return db::fromDays(db::dayOnly(day)).date(); }

const char* orderKey(JournalView::Column column)
{
    switch (column) {
    case JournalView::Day: return "\"Data\"";
    case JournalView::Kind: return "\"Causale\"";
    case JournalView::Code: return "\"Codice\"";
    case JournalView::Name: return "\"Descrizione\"";
    case JournalView::Vintage: return "\"Anno\"";
    case JournalView::Quantity: return "\"Quantita\"";
    case JournalView::PurchasePrice: return "\"Prezzo_acq\"";
    case JournalView::SalePrice: return "\"Prezzo_ven\"";
    case JournalView::ColumnCount: break;
    }
    // Reached for ColumnCount, which is no column: the list then falls back to the order of days.
    return "\"Data\"";
}

bool isText(JournalView::Column column)
{
    return column == JournalView::Kind || column == JournalView::Code || column == JournalView::Name
           || column == JournalView::Vintage;
}

}

QString JournalCriteria::where(const db::Engine& engine, QVariantList* values) const
{
    // Each term appends its values as it is added, because the placeholders are bound by position:
    // terms and values must stay in the same order.
    QStringList terms;
    // As the journal's date filter has it: a row without a date passes a
    // range with only a to-date and fails one with a from-date. The first
    // day starts at its midnight, which both engines read from the ISO day.
    if (days.from != 0) {
        terms << QStringLiteral("\"Data\" >= ?");
        *values << dateOf(days.from).toString(QStringLiteral("yyyy-MM-dd"));
    }
    // The bound lies past the whole last day, so a movement stored with a time, say 18:00 on that
    // day, still passes.
    if (days.to != 0) {
        terms << QStringLiteral("(\"Data\" IS NULL OR \"Data\" < ?)");
        *values << engine.afterDay(dateOf(days.to));
    }
    if (!search.isEmpty()) {
        // ASCII letters in either case, as the card searches fold.
        terms << engine.containsIgnoringCaseSql(
            QStringLiteral("coalesce(\"Codice\", '') || coalesce(\"Descrizione\", '') || coalesce(\"Anno\", '')"));
        *values << search;
    }
    if (card) {
        terms << QStringLiteral("coalesce(\"Codice\", '') = ? AND coalesce(\"Descrizione\", '') = ? "
                                "AND coalesce(\"Anno\", '') = ?");
        *values << card->code << card->name << card->vintage;
    }
    // The leading space lets callers append the result straight after the table name; without
    // terms nothing is appended and every movement is listed.
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

void JournalView::setOrder(Column column, bool descending)
{
    m_order = column;
    m_descending = descending;
}

// The ID as last sort key settles ties, so that equal values keep one fixed order from one reading
// to the next.
void JournalView::reload()
{
    m_pages.clear();
    m_ids.clear();
    db::Engine& engine = m_database.engine();
    QVariantList values;
    const QString direction = m_descending ? QStringLiteral(" DESC") : QString();
    QString order = QLatin1String(orderKey(m_order));
    if (isText(m_order))
        order += QStringLiteral(" COLLATE ") + QLatin1String(db::kCollation);
    // A movement without a value lists first, as the embedded engine has it.
    const QString sql = QStringLiteral("SELECT \"ID\" FROM \"Giornale\"") + m_criteria.where(engine, &values)
                        + QStringLiteral(" ORDER BY ") + order + direction + engine.nullsInOrder(m_descending)
                        + QStringLiteral(", \"ID\"") + direction;
    const auto st = engine.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        st->bind(i + 1, values.at(i));
    while (st->step())
        m_ids.push_back(st->integer(0));
}

// A plain scan, since the IDs stand in the order of the chosen column and cannot be searched by
// halves.
int JournalView::indexOf(qint64 id) const
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id)
            return int(i);
    return -1;
}

// Index 300 is row 44 of page 2, as 2 * 128 = 256. The reference holds until reload() or until its
// page is dropped from the cache.
const JournalRow& JournalView::row(int index) { return page(index / kPageRows).rows.at(size_t(index % kPageRows)); }

JournalView::Page& JournalView::page(int number)
{
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        if (it->number == number) {
            // Splicing moves the list node without copying it, so references to its rows stay
            // valid while the page becomes the latest shown.
            m_pages.splice(m_pages.begin(), m_pages, it);
            return m_pages.front();
        }
    }
    const size_t first = size_t(number) * kPageRows;
    // The last page may be short: with 300 movements, page 2 runs from 256 to 300 and has 44 rows.
    const size_t end = std::min(m_ids.size(), first + kPageRows);
    // An IN list returns its rows in no promised order, so each ID is mapped to its place in the
    // page.
    QHash<qint64, size_t> position;
    QStringList marks;
    QVariantList keys;
    for (size_t i = first; i < end; ++i) {
        position.insert(m_ids[i], i - first);
        marks << QStringLiteral("?");
        keys << m_ids[i];
    }
    // All rows exist from the start with ID 0, which afterwards marks those the query did not
    // return.
    Page fresh{number, std::vector<JournalRow>(end - first)};
    if (!keys.isEmpty()) {
        const auto st = m_database.engine().prepare(
            QStringLiteral("SELECT \"ID\", \"Causale\", \"Data\", \"Codice\", \"Descrizione\", \"Anno\", "
                           "\"Quantita\", \"Prezzo_acq\", \"Prezzo_ven\", \"Storno\", \"Stornato\", \"Rettifica\" "
                           "FROM \"Giornale\" WHERE \"ID\" IN (%1)")
                .arg(marks.join(QLatin1Char(','))));
        for (int i = 0; i < keys.size(); ++i)
            st->bind(i + 1, keys.at(i));
        while (st->step()) {
            JournalRow r;
            r.id = st->integer(0);
            r.kind = st->value(1).toString();
            r.day = db::storedToDays(st->value(2));
            r.code = st->value(3).toString();
            r.name = st->value(4).toString();
            r.vintage = st->value(5).toString();
            r.quantity = st->real(6);
            r.purchasePrice = st->real(7);
            r.salePrice = st->real(8);
            r.reverses = st->integer(9);
            r.reversedBy = st->integer(10);
            r.adjustment = st->integer(11) != 0;
            fresh.rows[position.value(r.id)] = std::move(r);
        }
    }
    // A movement deleted meanwhile (a purge by another program) reads as an
    // empty row until the list is read again; its id says which it was.
    for (size_t i = 0; i < fresh.rows.size(); ++i)
        if (fresh.rows[i].id == 0)
            fresh.rows[i].id = m_ids[first + i];
    m_pages.push_front(std::move(fresh));
    // The new page is already at the front, so the one dropped is the page unused for longest; at
    // most 32 * 128 = 4096 rows stay in memory.
    if (m_pages.size() > kPagesKept)
        m_pages.pop_back();
    return m_pages.front();
}

}
