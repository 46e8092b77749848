// The main window's lookup lists: the rules live with the cellar context,
// the lists themselves with the wine-card window.
#include "shell/MainForm.h"

#include "cards/EnocellForm.h"
#include "cards/LookupBoxes.h"
#include "data/LookupList.h"
#include "shell/Program.h"

#include <QComboBox>

void TMainForm::popola_lista(const QString& tableName, const QString& fieldName, QComboBox* list)
{
    db::Query& query = m_context.lists();
    query.setSql(data::distinctValuesSql(tableName, fieldName));
    query.open();
    QStringList values;
    values.reserve(query.rowCount());
    for (int row = 0; row < query.rowCount(); ++row)
        values << query.text(row, 0); // null gives an empty item
    query.close();
    if (list)
        replaceLookupItems(*list, data::lookupItems(values));
}

void TMainForm::FormActivate()
{
    refreshSummaryWhenIdle();
    if (m_program.frmEnocell)
        m_program.frmEnocell->rebuildLookupLists();
}
