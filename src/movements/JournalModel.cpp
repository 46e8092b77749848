/*
 * Feeds the rows of a journal view to a Qt grid, turning each field into display text, alignment,
 * colour and font. The view holds the rows and the sort order, while this model adds the column
 * titles and the translated words for the kinds of movement. Rows are replaced only inside a model
 * reset in reload(), and sort() goes through it once a first read has taken place. Column widths
 * are measured on made-up rows sent through the same formatting as real ones.
 */
#include "movements/JournalModel.h"

#include "db/DateValue.h"
#include "widgets/DateText.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <cmath>

namespace {
// The width of the card's code field.
constexpr int kCodeLength = 13;
}

JournalModel::JournalModel(db::Database& database, const Translate& translate, QObject* parent)
    : QAbstractTableModel(parent), m_view(database)
{
    // Titles stay tokens until the window's walk translates them with the rest.
    m_titles = {QStringLiteral("[GIO_DATA]"),        QStringLiteral("[GIO_CAUSALE]"),   QStringLiteral("[CODICE]"),
                QStringLiteral("[DESCRIZIONE]"),     QStringLiteral("[ANNO]"),          QStringLiteral("[QUANTITA]"),
                QStringLiteral("[PREZZO_ACQUISTO]"), QStringLiteral("[PREZZO_VENDITA]")};
    // These words are fetched once and kept, so a language change after construction does not
    // reach them; the titles can still be replaced through setHeaderData().
    m_load = translate(QStringLiteral("[CARICO]"));
    m_unload = translate(QStringLiteral("[SCARICO]"));
    m_reversal = translate(QStringLiteral("[GIO_STORNO]"));
    m_reversed = translate(QStringLiteral("[GIO_STORNATO]"));
    m_adjustment = translate(QStringLiteral("[GIO_RETTIFICA]"));
}

// The reset makes attached views drop their indexes, and with them the selection, so a caller that
// wants a row kept must select it again afterwards.
void JournalModel::reload()
{
    beginResetModel();
    m_view.reload();
    // From here on sort() reads the list again by itself.
    m_read = true;
    endResetModel();
}

// The grid is flat: a valid parent is a cell, and cells have no children.
int JournalModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_view.count(); }

int JournalModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : data::JournalView::ColumnCount;
}

// Builds the kind in two steps, the plain word first and the reversal wording around it. A letter
// other than C or S, without the adjustment mark, is shown as stored.
QString JournalModel::kindText(const data::JournalRow& row) const
{
    // A correction says so; its quantity's sign says which way.
    const QString kind = row.adjustment                   ? m_adjustment
                         : row.kind == QLatin1String("C") ? m_load
                         : row.kind == QLatin1String("S") ? m_unload
                                                          : row.kind;
    // Tested before reversedBy, so a row with both marks set reads as a reversal. An unload row
    // that reverses another gives the reversal word followed by the unload word in brackets.
    if (row.reverses != 0)
        return m_reversal + QStringLiteral(" (") + kind + QLatin1Char(')');
    if (row.reversedBy != 0)
        return kind + QLatin1Char(' ') + m_reversed;
    return kind;
}

QStringList JournalModel::widestTexts(int column) const
{
    // Only the field of the requested column is filled in, since text() looks at no other.
    data::JournalRow sample;
    switch (column) {
    case data::JournalView::Day: sample.day = db::toDays(QDate(2026, 12, 28)); break;
    case data::JournalView::Kind: {
        QStringList kinds;
        // Three kinds times three states (plain, reversing, reversed) give nine texts, because
        // which one is widest depends on the translation.
        for (const char* kind : {"C", "S", "R"}) {
            sample.kind = QLatin1String(kind);
            sample.adjustment = *kind == 'R';
            for (const auto& [reverses, reversedBy] : {std::pair{0, 0}, {1, 0}, {0, 1}}) {
                sample.reverses = reverses;
                sample.reversedBy = reversedBy;
                kinds << kindText(sample);
            }
        }
        return kinds;
    }
    case data::JournalView::Code: sample.code = QString(kCodeLength, u'0'); break;
    case data::JournalView::Vintage: sample.vintage = QStringLiteral("0000"); break;
    // The half makes text() print two decimals, and the minus sign takes its room too: -999.50
    // where the decimal separator is a point.
    case data::JournalView::Quantity: sample.quantity = -999.5; break;
    case data::JournalView::PurchasePrice: sample.purchasePrice = 99999.99; break;
    case data::JournalView::SalePrice: sample.salePrice = 99999.99; break;
    default: return {};
    }
    return {text(sample, column)};
}

QString JournalModel::text(const data::JournalRow& row, int column) const
{
    const QLocale locale;
    switch (column) {
    case data::JournalView::Day:
        // Day 0 stands for no date and leaves the cell empty.
        return row.day == 0 ? QString()
                            : locale.toString(db::fromDays(row.day).date(), datetext::displayFormat(locale));
    case data::JournalView::Kind: return kindText(row);
    case data::JournalView::Code: return row.code;
    case data::JournalView::Name: return row.name;
    case data::JournalView::Vintage: return row.vintage;
    case data::JournalView::Quantity:
        // Whole quantities lose their decimals, others get two: 6 reads 6 and 1.5 reads 1.50, with
        // the locale's own separator.
        return locale.toString(row.quantity, 'f', row.quantity == std::floor(row.quantity) ? 0 : 2);
    case data::JournalView::PurchasePrice: return locale.toString(row.purchasePrice, 'f', 2);
    case data::JournalView::SalePrice: return locale.toString(row.salePrice, 'f', 2);
    }
    return {};
}

QVariant JournalModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_view.count())
        return {};
    const data::JournalRow& row = m_view.row(index.row());
    switch (role) {
    case Qt::DisplayRole: return text(row, index.column());
    case Qt::TextAlignmentRole:
        // Relies on the column order: Quantity and the columns after it hold numbers. A text
        // column added behind them would be right-aligned as well.
        return index.column() >= data::JournalView::Quantity ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                             : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // The disabled text colour comes from the palette, so the greying follows the
        // application's theme.
        if (row.reversedBy != 0)
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::FontRole:
        if (row.reverses != 0) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    }
    return {};
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers go to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_titles.at(section);
    if (role == Qt::TextAlignmentRole)
        return section >= data::JournalView::Quantity ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                      : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

// Takes only the display role, whereas Qt's base declaration defaults to the edit role, so a
// caller must name the role or get false.
bool JournalModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_titles.size())
        return false;
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void JournalModel::sort(int column, Qt::SortOrder order)
{
    // Qt passes column -1 to ask for no sorting; the order already set then stays.
    if (column < 0 || column >= data::JournalView::ColumnCount)
        return;
    m_view.setOrder(data::JournalView::Column(column), order == Qt::DescendingOrder);
    // The order the window sets up while it is created is only noted: its
    // opening reads the journal, a million movements perhaps.
    if (m_read)
        reload();
}
