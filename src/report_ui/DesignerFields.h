#pragma once
#include "report/DataSet.h"
#include "report_ui/DesignerText.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

// The fields of the report's datasets and the engine's variables, each as the
// expression a text takes ([Schede."Descrizione"], [PAGE#]). A double-click or
// "Insert" asks for the expression to be put in the report; "Insert total" asks
// for the sum of the chosen field; an entry can also be dragged onto the page.
class DesignerFields : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* mimeType = "application/x-enocell-expression";

    DesignerFields(const QList<DataSet*>& dataSets, const DesignerText& text, QWidget* parent = nullptr);

    // The expression of the chosen entry; empty when a heading is chosen.
    QString currentExpression() const;
    QString currentTotal() const; // SUM of the chosen field; empty for a variable
    // Chooses the entry whose expression this is; false when there is none.
    bool choose(const QString& expression);

    static QString fieldExpression(const QString& dataSet, const QString& field);

signals:
    void insertRequested(const QString& expression);

private:
    void updateButtons();

    QTreeWidget* m_tree = nullptr;
    QPushButton* m_insert = nullptr;
    QPushButton* m_total = nullptr;
};

}
