/*
 * Shows datasets and variables as a tree and hands out the expression of an entry by button,
 * double-click or drag. The constructor stores each expression in the tree item itself, and
 * everything later reads it back from there, so no separate list has to be kept in step. Both
 * buttons and the double-click end in the same signal, which carries just the finished expression;
 * a drag bypasses the signal and carries it as mime data. An empty expression marks an entry that
 * cannot be inserted.
 */
#include "report_ui/DesignerFields.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {

namespace {

// Item data under these roles is separate from the caption shown. Headings set neither role and
// variables only the first, so reading a missing one gives an empty string.
constexpr int expressionRole = Qt::UserRole;
constexpr int totalRole = Qt::UserRole + 1;

// Entries dragged out carry their expression.
class ExpressionTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QStringList mimeTypes() const override { return {QLatin1String(DesignerFields::mimeType)}; }
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        // Returning null for a heading keeps Qt from starting a drag. Only the first item counts.
        if (items.isEmpty() || items.first()->data(0, expressionRole).toString().isEmpty())
            return nullptr;
        auto* data = new QMimeData;
        const QString expression = items.first()->data(0, expressionRole).toString();
        data->setData(QLatin1String(DesignerFields::mimeType), expression.toUtf8());
        // Plain text is added so that targets which know nothing of the private type can take the
        // expression too.
        data->setText(expression);
        return data;
    }
};

}

QString DesignerFields::fieldExpression(const QString& dataSet, const QString& field)
{
    // Both values go into one arg() call: chained calls would also replace a "%2" that occurs in
    // the dataset's name. Schede and Codice give [Schede."Codice"].
    return QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
}

DesignerFields::DesignerFields(const QList<DataSet*>& dataSets, const DesignerText& text, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("designerFields"));
    // Created without a parent; adding it to the layout of this widget further down makes this
    // widget its owner.
    m_tree = new ExpressionTree;
    m_tree->setObjectName(QStringLiteral("fieldTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setDragEnabled(true);
    m_tree->setDragDropMode(QAbstractItemView::DragOnly);
    m_tree->setToolTip(
        text("[DES_SUGG_CAMPI]", "Double-click a field to put it in the report, or drag it onto the page"));

    for (DataSet* dataSet : dataSets) {
        auto* heading = new QTreeWidgetItem(m_tree, {dataSet->name()});
        for (const QString& field : dataSet->fieldNames()) {
            // Shown by the caption the windows give it; the name, which the
            // expression uses, is its hint.
            const QString token = dataSet->fieldCaption(field);
            const QString caption = token.isEmpty() ? field : text(UserText::caption(token, field));
            auto* item = new QTreeWidgetItem(heading, {caption});
            const QString reference = QStringLiteral("%1.\"%2\"").arg(dataSet->name(), field);
            item->setData(0, expressionRole, fieldExpression(dataSet->name(), field));
            // The brackets go around the whole sum, so the inner reference is built without them:
            // [SUM(Schede."Codice")].
            item->setData(0, totalRole, QStringLiteral("[SUM(%1)]").arg(reference));
            item->setToolTip(0, fieldExpression(dataSet->name(), field));
        }
    }
    auto* variables = new QTreeWidgetItem(m_tree, {text("[DES_VARIABILI]", "Page and date")});
    const struct {
        const char* expression;
        const char* token;
        const char* english;
    } entries[] = {
        {"[DATE]", "[DES_VAR_DATA]", "Today's date"},
        {"[TIME]", "[DES_VAR_ORA]", "Time of printing"},
        {"[PAGE#]", "[DES_VAR_PAGINA]", "Page number"},
        {"[TOTALPAGES]", "[DES_VAR_PAGINE]", "Number of pages"},
        {"[LINE#]", "[DES_VAR_RIGA]", "Row number"},
        {"[SELECTION]", "[DES_VAR_SELEZIONE]", "What the printout was narrowed to"},
        {"[COUNT()]", "[DES_VAR_CONTA]", "Number of rows"},
    };
    // No total role is set here, which keeps "Insert total" disabled for variables, [COUNT()]
    // included.
    for (const auto& e : entries) {
        const QString expression = QLatin1String(e.expression);
        auto* item = new QTreeWidgetItem(variables,
                                         {QStringLiteral("%1   %2").arg(text(e.token, e.english), expression)});
        item->setData(0, expressionRole, expression);
        item->setToolTip(0, expression);
    }
    // Only the first dataset starts open. Without datasets, item 0 is the variables heading
    // itself.
    if (m_tree->topLevelItemCount() > 0)
        m_tree->topLevelItem(0)->setExpanded(true);
    variables->setExpanded(true);

    m_insert = new QPushButton(text("[DES_INSERISCI_CAMPO]", "Insert"));
    m_insert->setObjectName(QStringLiteral("btnInsertField"));
    m_insert->setToolTip(
        text("[DES_SUGG_INSERISCI_CAMPO]", "Put the chosen field in the selected text, or in a new text"));
    m_total = new QPushButton(text("[DES_INSERISCI_TOTALE]", "Insert total"));
    m_total->setObjectName(QStringLiteral("btnInsertTotal"));
    m_total->setToolTip(text("[DES_SUGG_INSERISCI_TOTALE]",
                             "Put the sum of the chosen field in the report (in a footer or summary band)"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_insert);
    buttons->addWidget(m_total);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(text("[DES_CAMPI]", "Fields"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    // Works on the item clicked, not the current one. A heading has no expression, so a
    // double-click on it emits nothing.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString expression = item->data(0, expressionRole).toString();
        if (!expression.isEmpty())
            emit insertRequested(expression);
    });
    connect(m_insert, &QPushButton::clicked, this, [this] {
        if (!currentExpression().isEmpty())
            emit insertRequested(currentExpression());
    });
    connect(m_total, &QPushButton::clicked, this, [this] {
        if (!currentTotal().isEmpty())
            emit insertRequested(currentTotal());
    });
    // Sets the buttons' first state, as the signal connected above reports later changes only.
    updateButtons();
}

QString DesignerFields::currentExpression() const
{
    // There may be no current item at all, which counts the same as a heading: the result is
    // empty.
    return m_tree->currentItem() ? m_tree->currentItem()->data(0, expressionRole).toString() : QString();
}

QString DesignerFields::currentTotal() const
{
    return m_tree->currentItem() ? m_tree->currentItem()->data(0, totalRole).toString() : QString();
}

bool DesignerFields::choose(const QString& expression)
{
    // Walks headings and entries from the top and takes the first match, ignoring case. Making it
    // current also updates the buttons through currentItemChanged; without a match the present
    // choice stays.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, expressionRole).toString().compare(expression, Qt::CaseInsensitive) == 0) {
            m_tree->setCurrentItem(*it);
            return true;
        }
    return false;
}

void DesignerFields::updateButtons()
{
    m_insert->setEnabled(!currentExpression().isEmpty());
    m_total->setEnabled(!currentTotal().isEmpty());
}

}
