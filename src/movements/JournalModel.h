#pragma once
#include "data/JournalView.h"

#include <QAbstractTableModel>
#include <functional>

// The journal as a read-only grid: a row per movement listed by the view,
// read a page at a time as the grid paints it. A reversal reads as such, and
// so does the movement it reversed (greyed).
class JournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString&)>;
    JournalModel(db::Database& database, const Translate& translate, QObject* parent = nullptr);

    data::JournalView& view() { return m_view; }
    // Reads the list again (after a change of criteria, or of the journal).
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

    // The kind of a movement as the grid names it.
    QString kindText(const data::JournalRow& row) const;

    // Texts as wide as the column's widest, whatever rows are listed: every
    // kind, a date, a code of the card's full length, numbers at their usual
    // largest. Empty for the name, which takes the room the others leave.
    QStringList widestTexts(int column) const;

private:
    QString text(const data::JournalRow& row, int column) const;

    mutable data::JournalView m_view;
    bool m_read = false; // the journal read once: an order given later reads it again
    QStringList m_titles;
    QString m_load, m_unload, m_reversal, m_reversed, m_adjustment;
};
