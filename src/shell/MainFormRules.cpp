// The main window's table handlers: the rules live with the cellar context,
// the lookup lists with the wine-card window.
#include "shell/MainForm.h"

#include "cards/EnocellForm.h"
#include "cards/LookupBoxes.h"
#include "data/LookupList.h"
#include "shell/Program.h"

#include <QComboBox>

// Hands over intestazione along with the table: the rules get the heading of the main window this
// way and need no access to the window itself.
void TMainForm::SchedeNewRecord(db::Table& table) { m_context.cardRules.newRecord(table, intestazione); }

void TMainForm::SchedeCalcFields(db::Table& table) { m_context.cardRules.calcFields(table); }

void TMainForm::SchedeBeforeDelete(db::Table& table) { m_context.confirmCardDelete(table); }

void TMainForm::SchedeAfterPost(db::Table& table)
{
    // The hook may be unset, so it is tested first; a post then has no further effect here.
    if (m_context.cardPosted)
        m_context.cardPosted(table);
}

bool TMainForm::SchedeFilterRecord(db::Table& table) { return m_context.cardRules.filterCard(table); }

db::Table::FilterScope TMainForm::SchedeFilterScope() { return m_context.cardRules.cardFilterScope(); }

bool TMainForm::giornaleFilterRecord(db::Table& table) { return m_context.cardRules.filterJournal(table); }

// Reads the distinct values of one field through the Liste query and puts them in the box. All
// values are copied out and Liste is closed before the box changes; with a null list the query
// still runs, but no box is filled.
void TMainForm::popola_lista(const QString& tableName, const QString& fieldName, QComboBox* list)
{
    Liste.setSql(data::distinctValuesSql(tableName, fieldName));
    Liste.open();
    QStringList values;
    values.reserve(Liste.rowCount());
    for (int row = 0; row < Liste.rowCount(); ++row)
        values << Liste.text(row, 0); // null gives an empty item
    Liste.close();
    if (list)
        replaceLookupItems(*list, data::lookupItems(values));
}

void TMainForm::FormActivate()
{
    // The wine-card window is null until Program::start() has made it, and stays null if its
    // creation failed; there is nothing to rebuild then.
    if (m_program.frmEnocell)
        m_program.frmEnocell->rebuildLookupLists();
}
