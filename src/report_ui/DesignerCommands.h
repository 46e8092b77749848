#pragma once
// The undo steps of the designer. Each keeps its own copies of what it puts
// in place, so the page can be changed by later steps and undone back to them.
#include "report_ui/DesignerDocument.h"

#include <QUndoCommand>
#include <memory>
#include <utility>
#include <vector>

namespace report {

// Objects changed, inserted or removed on one page, by index.
class ObjectsCommand : public QUndoCommand {
public:
    enum class Kind { Change, Insert, Remove };
    // Ascending indices; for Change both lists name the same indices.
    using Slots = std::vector<std::pair<int, std::shared_ptr<const ReportObject>>>;

    // A change shows selection when it is done or undone.
    ObjectsCommand(DesignerDocument& document, int page, Kind kind, Slots before, Slots after, const QString& text,
                   QList<int> selection = {}, int mergeKey = -1);
    void undo() override;
    void redo() override;
    int id() const override { return m_mergeKey; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    void put(const Slots& entries);
    void insertAll(const Slots& entries);
    void removeAll(const Slots& entries);

    DesignerDocument& m_document;
    int m_page;
    Kind m_kind;
    Slots m_before, m_after;
    QList<int> m_selection;
    int m_mergeKey;
};

class PageCommand : public QUndoCommand {
public:
    PageCommand(DesignerDocument& document, int page, PageSettings before, PageSettings after, const QString& text);
    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }

private:
    void apply(const PageSettings& settings);
    DesignerDocument& m_document;
    int m_page;
    PageSettings m_before, m_after;
};

class TitleCommand : public QUndoCommand {
public:
    TitleCommand(DesignerDocument& document, QString before, QString after, const QString& text);
    void undo() override;
    void redo() override;

private:
    DesignerDocument& m_document;
    QString m_before, m_after;
};

// A whole page added (insert) or deleted.
class PagesCommand : public QUndoCommand {
public:
    PagesCommand(DesignerDocument& document, int index, TemplatePage page, bool insert, const QString& text);
    void undo() override;
    void redo() override;

private:
    DesignerDocument& m_document;
    int m_index;
    TemplatePage m_pageCopy;
    bool m_insert;
};

}
