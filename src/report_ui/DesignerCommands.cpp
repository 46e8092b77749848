/*
 * Carries out undo and redo for edits to a report template: objects on a page, page settings, the
 * title and whole pages. The commands address pages and objects by index, so they rely on
 * QUndoStack running them in strict order, which brings the document back to the state those
 * indices were taken from. Object and settings steps first show the page they work on, while steps
 * for whole pages leave the page switch to the document.
 */
#include "report_ui/DesignerCommands.h"

#include <algorithm>

namespace report {

ObjectsCommand::ObjectsCommand(DesignerDocument& document, int page, Kind kind, Slots before, Slots after,
                               const QString& text, QList<int> selection, int mergeKey)
    : QUndoCommand(text), m_document(document), m_page(page), m_kind(kind), m_before(std::move(before)),
      m_after(std::move(after)), m_selection(std::move(selection)), m_mergeKey(mergeKey)
{}

// Puts fresh clones into slots that already exist, so an object altered in place later, as during
// a drag, leaves the stored state untouched.
void ObjectsCommand::put(const Slots& entries)
{
    auto& objects = m_document.pageAt(m_page).objects;
    for (const auto& [index, object] : entries)
        objects.at(size_t(index)) = object->clone();
}

// Relies on ascending indices: each is the object's final position, which is right only once the
// lower ones are in. Restoring 1 and 3 to A, C, E first gives A, B, C, E and then puts D at 3.
void ObjectsCommand::insertAll(const Slots& entries)
{
    auto& objects = m_document.pageAt(m_page).objects;
    for (const auto& [index, object] : entries)
        objects.insert(objects.begin() + index, object->clone());
}

// Erases from the highest index down, so that the lower indices still to come stay valid.
void ObjectsCommand::removeAll(const Slots& entries)
{
    auto& objects = m_document.pageAt(m_page).objects;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        objects.erase(objects.begin() + it->first);
}

namespace {
QList<int> indicesOf(const ObjectsCommand::Slots& entries)
{
    QList<int> indices;
    for (const auto& slot : entries)
        indices << slot.first;
    return indices;
}
}

void ObjectsCommand::redo()
{
    // The page comes first, because switching clears the selection and setSelection checks indices
    // against the page shown.
    m_document.showPage(m_page);
    switch (m_kind) {
    case Kind::Change:
        put(m_after);
        m_document.setSelection(m_selection);
        break;
    case Kind::Insert:
        insertAll(m_after);
        // Selected only after the insertion, since setSelection drops indices beyond the object
        // count.
        m_document.setSelection(indicesOf(m_after));
        break;
    case Kind::Remove:
        removeAll(m_before);
        m_document.setSelection({});
        break;
    }
    emit m_document.contentChanged();
}

void ObjectsCommand::undo()
{
    m_document.showPage(m_page);
    switch (m_kind) {
    case Kind::Change:
        put(m_before);
        m_document.setSelection(m_selection);
        break;
    case Kind::Insert:
        removeAll(m_after);
        m_document.setSelection({});
        break;
    case Kind::Remove:
        insertAll(m_before);
        m_document.setSelection(indicesOf(m_before));
        break;
    }
    emit m_document.contentChanged();
}

// QUndoStack offers a new command here when both ids are equal and not -1. Keeping m_before and
// taking the later m_after joins the two: a width changed from 10 to 12 and then to 15 goes back
// to 10 in one undo.
bool ObjectsCommand::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const ObjectsCommand*>(other);
    if (m_kind != Kind::Change || next->m_kind != Kind::Change || next->m_page != m_page
        || indicesOf(next->m_after) != indicesOf(m_after))
        return false;
    m_after = next->m_after;
    return true;
}

PageCommand::PageCommand(DesignerDocument& document, int page, PageSettings before, PageSettings after,
                         const QString& text)
    : QUndoCommand(text), m_document(document), m_page(page), m_before(std::move(before)), m_after(std::move(after))
{}

void PageCommand::apply(const PageSettings& settings)
{
    m_document.showPage(m_page);
    settings.applyTo(m_document.pageAt(m_page));
    emit m_document.contentChanged();
}

TitleCommand::TitleCommand(DesignerDocument& document, QString before, QString after, const QString& text)
    : QUndoCommand(text), m_document(document), m_before(std::move(before)), m_after(std::move(after))
{}

void TitleCommand::undo() { m_document.setTitleDirectly(m_before); }
void TitleCommand::redo() { m_document.setTitleDirectly(m_after); }

PagesCommand::PagesCommand(DesignerDocument& document, int index, TemplatePage page, bool insert, const QString& text)
    : QUndoCommand(text), m_document(document), m_index(index), m_pageCopy(std::move(page)), m_insert(insert)
{}

void PagesCommand::redo()
{
    if (m_insert)
        m_document.insertPageDirectly(m_index, m_pageCopy);
    else
        m_document.removePageDirectly(m_index);
}

void PagesCommand::undo()
{
    if (m_insert)
        m_document.removePageDirectly(m_index);
    else
        m_document.insertPageDirectly(m_index, m_pageCopy);
}

}
