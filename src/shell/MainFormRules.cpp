// The card rules and record filters of the main window's tables.
#include "shell/MainForm.h"

#include "cards/EnocellForm.h"
#include "data/CardColumns.h"
#include "data/CardSelection.h"
#include "data/CardValues.h"
#include "data/DateRange.h"
#include "data/LookupList.h"
#include "data/TextSearch.h"
#include "movements/InOutForm.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "printing/SelezioneForm.h"
#include "shell/Program.h"
#include "widgets/DateEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <array>
#include <utility>

namespace {

// Column positions and the folded search text, worked out once instead of for
// every row the filters judge.
struct RowCaches {
    data::TextSearch search;
    data::CardSelectionFilter selection;
    data::CardCalculatedFields calculated;
    // The time is asked once per pass over the cards, not once per card.
    QDateTime now;
    quint64 nowPass = 0;
};

RowCaches& caches()
{
    static RowCaches c;
    return c;
}

// A window that does not exist yet reads as an empty control.
QString textOf(const QLineEdit* edit) { return edit ? edit->text() : QString(); }

// The search box of the window that the filter mode belongs to.
QString searchText(const Program& program, char mode)
{
    if (mode == 'S')
        return textOf(program.frmEnocell ? program.frmEnocell->ricerca : nullptr);
    return textOf(program.frmInOut ? program.frmInOut->ckdescrizione : nullptr);
}

// The seven lookup lists of the wine-card window with their columns, in the
// order in which they are rebuilt.
std::array<std::pair<const char*, QComboBox*>, 7> lookupLists(const TfrmEnocell& cards)
{
    static_assert(data::kLookupFields.size() == 7);
    return {{{data::kLookupFields[0], cards.EDITGruppo},
             {data::kLookupFields[1], cards.EditZona},
             {data::kLookupFields[2], cards.EDITProduttore},
             {data::kLookupFields[3], cards.EditFORNITORE},
             {data::kLookupFields[4], cards.EditTipologia},
             {data::kLookupFields[5], cards.EditCapacita},
             {data::kLookupFields[6], cards.EditRegione}}};
}

QStringList itemsOf(const QComboBox& list)
{
    QStringList items;
    items.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

// Changing a list's items leaves the text the box shows alone: that is the
// card's value, not a choice the user made.
template <class Change>
void changeItemsKeepingText(QComboBox& list, Change change)
{
    const QString text = list.currentText();
    const QSignalBlocker quiet(list);
    change();
    list.setCurrentIndex(list.findText(text));
    if (list.isEditable())
        list.setEditText(text);
}

void addLookupValue(QComboBox& list, const QString& value)
{
    const int at = data::lookupInsertPosition(itemsOf(list), value);
    if (at >= 0)
        changeItemsKeepingText(list, [&] { list.insertItem(at, value); });
}

}

void TMainForm::SchedeNewRecord(db::Table& table)
{
    const double markup = intestazione.isOpen() ? intestazione.field(QStringLiteral("Ricarico")).asFloat() : 0.0;
    table.field(QStringLiteral("Ricarico")).setAsFloat(markup);
}

void TMainForm::SchedeCalcFields(db::Table& table)
{
    RowCaches& c = caches();
    if (c.nowPass != table.calcPass() || !c.now.isValid()) {
        c.now = Clock::current().now();
        c.nowPass = table.calcPass();
    }
    c.calculated.fill(table, c.now);
}

void TMainForm::SchedeBeforeDelete(db::Table& table)
{
    if (table.field(QStringLiteral("Quantita")).asFloat() != 0.0) {
        Mymsg.warning(traduci(QStringLiteral("   [CANCELLAZIONE_RIF]   ")));
        throw Abort();
    }
    if (!Mymsg.question(traduci(QStringLiteral("   [CONFERMA_CANCELLA]    "))))
        throw Abort();
}

void TMainForm::SchedeAfterPost(db::Table& table)
{
    const TfrmEnocell* cards = Program::current().frmEnocell;
    if (!cards)
        return;
    for (const auto& [column, list] : lookupLists(*cards))
        if (list)
            addLookupValue(*list, table.field(QLatin1String(column)).asString());
}

bool TMainForm::SchedeFilterRecord(db::Table& table)
{
    const Program& program = Program::current();
    switch (FilterMode) {
    case 'S':
    case 'M': {
        data::TextSearch& search = caches().search;
        search.setText(searchText(program, FilterMode));
        return search.matchesCard(table);
    }
    case 'P': {
        const TSelezioneForm* form = program.SelezioneForm;
        if (!form)
            return true;
        return caches().selection.accepts(form->cardSelection(), table);
    }
    default:
        return true;
    }
}

db::Table::FilterScope TMainForm::SchedeFilterScope()
{
    using Scope = db::Table::FilterScope;
    const char last = m_lastFilterMode;
    m_lastFilterMode = FilterMode;
    if (FilterMode != 'S' && FilterMode != 'M')
        return Scope::Unknown;
    const QString text = searchText(Program::current(), FilterMode);
    if (text.isEmpty())
        return Scope::EveryRow;
    return FilterMode == last && caches().search.narrowsTo(text) ? Scope::WithinLastPass : Scope::Unknown;
}

bool TMainForm::giornaleFilterRecord(db::Table& table)
{
    const TSelezioneForm* form = Program::current().SelezioneForm;
    if (!form)
        return true;
    return form->journalDays().contains(table.field(QStringLiteral("Data")).asDateTime());
}

void TMainForm::popola_lista(const QString& tableName, const QString& fieldName, QComboBox* list)
{
    Liste.setSql(data::distinctValuesSql(tableName, fieldName));
    Liste.open();
    QStringList values;
    values.reserve(Liste.rowCount());
    for (int row = 0; row < Liste.rowCount(); ++row)
        values << Liste.text(row, 0); // null gives an empty item
    Liste.close();
    if (list) {
        const QStringList items = data::lookupItems(values);
        changeItemsKeepingText(*list, [&] {
            list->clear();
            list->addItems(items);
        });
    }
}

void TMainForm::FormActivate()
{
    // Without a connection there is nothing to list; an error here would come
    // back each time the main window is activated again.
    const TfrmEnocell* cards = Program::current().frmEnocell;
    if (!cards || !DB.isOpen())
        return;
    // The stamp is taken first: a change made while the lists are read is
    // listed at the next activation.
    const quint64 stamp = DB.changeStamp(QLatin1String(data::kCardTable));
    if (m_listsBuilt && stamp == m_listsStamp)
        return;
    const std::vector<QStringList> lists = data::readLookupLists(DB);
    size_t i = 0;
    for (const auto& entry : lookupLists(*cards)) {
        // A named copy: clang 14 cannot capture a structured binding in a lambda.
        auto* list = entry.second;
        if (list)
            changeItemsKeepingText(*list, [&] {
                list->clear();
                list->addItems(lists[i]);
            });
        ++i;
    }
    m_listsBuilt = true;
    m_listsStamp = stamp;
}
