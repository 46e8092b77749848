#pragma once
#include "data/Stocktake.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <vector>

// The lines of a stocktake as the count window lists them: the cards in
// cellar order with what is expected, what was counted and the difference,
// the count the one column that can be typed into. A count typed is stored
// at once; the codes no card has are kept apart (unknownCodes()).
class StocktakeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Position, Code, Name, Vintage, Expected, Counted, Difference, Value, ColumnCount };
    using Translate = std::function<QString(const QString&)>;

    StocktakeModel(data::Stocktake& stocktake, QObject* parent = nullptr);

    // Reads the lines again from the cellar.
    void reload();
    const std::vector<data::StocktakeLine>& cards() const { return m_cards; }
    const std::vector<data::StocktakeLine>& unknownCodes() const { return m_unknown; }
    int rowOf(qint64 line) const; // -1 when not a card's line

    // The titles, tokens until the window's walk translates them.
    void setTitles(const QStringList& titles) { m_titles = titles; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // A count typed that is no number of bottles.
    void refused(const QString& text);

private:
    QString text(const data::StocktakeLine& line, int column) const;

    data::Stocktake& m_stocktake;
    std::vector<data::StocktakeLine> m_cards;
    std::vector<data::StocktakeLine> m_unknown;
    QStringList m_titles;
};
