/*
 * Shows the lines of a stocktake as a grid in which only the count can be typed. The model keeps
 * its own copy of the lines, split into cards and codes without a card, and only the cards become
 * rows. A typed count goes to the stocktake first, and the copy is then read again through
 * reload(), so the derived columns always come from there. That re-read keeps the rows in place
 * when the same lines come back, which lets the user go on counting from the same cell.
 */
#include "movements/StocktakeModel.h"

#include "db/DisplayFormat.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

QString bottles(double count) { return QLocale().toString(count, 'f', count == std::floor(count) ? 0 : 2); }

}

StocktakeModel::StocktakeModel(data::Stocktake& stocktake, QObject* parent)
    : QAbstractTableModel(parent), m_stocktake(stocktake)
{
    m_titles = {QStringLiteral("[POSIZIONE]"),      QStringLiteral("[CODICE]"),     QStringLiteral("[DESCRIZIONE]"),
                QStringLiteral("[ANNO]"),           QStringLiteral("[INV_ATTESA]"), QStringLiteral("[INV_CONTATA]"),
                QStringLiteral("[INV_DIFFERENZA]"), QStringLiteral("[INV_VALORE]")};
}

void StocktakeModel::reload()
{
    std::vector<data::StocktakeLine> cards, unknown;
    // A stocktake that is not open leaves both lists empty, which clears the grid.
    if (m_stocktake.isOpen())
        for (data::StocktakeLine& line : m_stocktake.lines())
            (line.card != 0 ? cards : unknown).push_back(std::move(line));
    // Replaced before any signal goes out, so a slot that answers the change already finds the new
    // unknown codes.
    m_unknown = std::move(unknown);
    // The same cards in the same order: the rows change in place, so the
    // row being counted stays the current one.
    const bool sameRows = cards.size() == m_cards.size()
                          && std::equal(cards.begin(), cards.end(), m_cards.begin(),
                                        [](const auto& a, const auto& b) { return a.id == b.id; });
    // Compares ids by position: 5, 9 against 5, 9 updates in place, while 9, 5 or an added line
    // resets the model.
    if (sameRows) {
        m_cards = std::move(cards);
        // With no rows the last index would be row -1, so nothing is announced; two empty lists
        // also count as the same rows.
        if (!m_cards.empty())
            emit dataChanged(index(0, 0), index(int(m_cards.size()) - 1, ColumnCount - 1));
        return;
    }
    // The set or order of lines has changed, so old indexes would point at other cards; the reset
    // makes views drop them along with the current cell.
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
}

// Takes a line's id, not the card's, and searches from the top; the row found holds until the next
// reload().
int StocktakeModel::rowOf(qint64 line) const
{
    for (size_t i = 0; i < m_cards.size(); ++i)
        if (m_cards[i].id == line)
            return int(i);
    return -1;
}

int StocktakeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cards.size()); }

int StocktakeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString StocktakeModel::text(const data::StocktakeLine& line, int column) const
{
    switch (column) {
    case Position: return line.position;
    case Code: return line.code;
    case Name: return line.name;
    case Vintage: return line.vintage;
    case Expected: return bottles(line.expected());
    // No count and a count of zero are different things: the first leaves the cell empty, the
    // second reads 0.
    case Counted: return line.counted ? bottles(*line.counted) : QString();
    // Blank both before counting and when the count agrees, so only discrepancies stand out. A
    // difference of 3 reads +3; a negative one brings its own minus sign, as in -1.50.
    case Difference:
        return !line.counted || line.difference() == 0
                   ? QString()
                   : (line.difference() > 0 ? QStringLiteral("+") : QString()) + bottles(line.difference());
    case Value: return !line.counted || line.value() == 0 ? QString() : QLocale().toString(line.value(), 'f', 2);
    }
    return {};
}

QVariant StocktakeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_cards.size()))
        return {};
    const data::StocktakeLine& line = m_cards[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return text(line, index.column());
    case Qt::EditRole: return index.column() == Counted ? text(line, Counted) : text(line, index.column());
    case Qt::TextAlignmentRole:
        // Rests on the enum's order, with every numeric column from Expected onwards.
        return index.column() >= Expected ? int(Qt::AlignRight | Qt::AlignVCenter)
                                          : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // The sign of the difference colours the Difference and Value cells alike; a zero
        // difference keeps the default colour.
        if (index.column() >= Difference && line.difference() < 0)
            return QBrush(QColor(0x7a, 0x1f, 0x2b));
        if (index.column() >= Difference && line.difference() > 0)
            return QBrush(QColor(0x1f, 0x5a, 0x2b));
        return {};
    case Qt::FontRole:
        if (index.column() == Counted) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    return {};
}

QVariant StocktakeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections without a title are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_titles.at(section);
    if (role == Qt::TextAlignmentRole)
        return section >= Expected ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

bool StocktakeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_titles.size())
        return false;
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags StocktakeModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Without this flag the views would not open an editor on the cell; setData() checks the
    // column again for callers that bypass them.
    if (index.isValid() && index.column() == Counted)
        f |= Qt::ItemIsEditable;
    return f;
}

bool StocktakeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != Counted || index.row() >= int(m_cards.size()))
        return false;
    const QString typed = value.toString().trimmed();
    // Stays without a value when the cell is emptied, which takes the line back to not counted
    // instead of to zero.
    std::optional<double> counted;
    if (!typed.isEmpty()) {
        double number = 0;
        // Text that is no number, or a negative one, is reported through refused() and the stored
        // count stays as it was; zero is accepted.
        if (!db::parseNumber(typed, &number) || number < 0) {
            emit refused(typed);
            return false;
        }
        counted = number;
    }
    const qint64 line = m_cards[size_t(index.row())].id;
    m_stocktake.setCount(line, counted);
    // Reads everything back instead of patching the cell, since the difference and value change
    // with the count. It also sends the change signal that a successful setData() owes its views.
    reload();
    return true;
}
