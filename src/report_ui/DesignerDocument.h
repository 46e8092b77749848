#pragma once
#include "report/Template.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <vector>

namespace report {

// A page's own settings, without its objects.
struct PageSettings {
    QString name;
    double width = 210, height = 297; // portrait sense
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;

    static PageSettings of(const TemplatePage& page);
    void applyTo(TemplatePage& page) const;
    bool operator==(const PageSettings&) const = default;
};

// What the designer edits: a template, the report title and the file they come
// from, the page shown and the objects selected on it. Every change goes
// through the undo stack as one command, so undo, redo and "is it saved" all
// follow from the stack.
class DesignerDocument : public QObject {
    Q_OBJECT
public:
    using Objects = std::vector<std::unique_ptr<ReportObject>>;

    explicit DesignerDocument(QObject* parent = nullptr);

    // What a new report starts with: A4 portrait, margins of 10 mm, no objects.
    static TemplatePage blankPage();

    // Replaces everything (a report without pages gets a blank one); the
    // history is dropped and the document counts as saved.
    void reset(ReportTemplate report, const QString& title, const QString& fileName);
    const ReportTemplate& reportTemplate() const { return m_template; }
    QString title() const { return m_title; }
    QString fileName() const { return m_fileName; }
    bool isModified() const { return !m_undo.isClean(); }
    // The document as it now stands is what the file holds.
    void markSaved(const QString& fileName);
    QUndoStack& undoStack() { return m_undo; }

    int pageCount() const { return m_template.pageCount(); }
    int pageIndex() const { return m_page; }
    void setPageIndex(int index);
    const TemplatePage& page() const { return m_template.page(m_page); }
    int objectCount() const { return page().objectCount(); }
    ReportObject* object(int index) const { return page().object(index); }

    // Indices of the selected objects of the page shown, in the order chosen.
    const QList<int>& selection() const { return m_selection; }
    void setSelection(QList<int> indices);
    ReportObject* primary() const { return m_selection.isEmpty() ? nullptr : object(m_selection.first()); }
    bool isSelected(int index) const { return m_selection.contains(index); }

    // The band that an object whose top edge lies at y belongs to when the
    // report is prepared (the first band from the top whose span holds y), or -1.
    int bandAt(double y) const;
    QList<int> objectsInBand(int band) const;
    // The selected objects with the contents of every selected band.
    QList<int> withBandContents(const QList<int>& indices) const;
    int findBand(BandType type) const; // the first band of the type, or -1
    // A name no object of the template (nor one of alsoTaken, lower case) has: "Memo7", "MasterData2".
    QString uniqueName(const ReportObject& object, const QSet<QString>& alsoTaken = {}) const;

    // Edits, each one undo step. mergeKey >= 0 lets consecutive changes of
    // the same property of the same objects become one step.
    void change(const QList<int>& indices, const std::function<void(ReportObject&)>& edit, const QString& label,
                int mergeKey = -1);
    // The same, the edit told which object (by index) it changes.
    void changeEach(const QList<int>& indices, const std::function<void(int, ReportObject&)>& edit,
                    const QString& label, int mergeKey = -1);
    // For a drag: the objects were changed in place while it ran; before holds
    // them as they were at its start, in the order of indices.
    void changedInPlace(const QList<int>& indices, Objects before, const QString& label);
    // Appended to the page and selected.
    void insert(Objects objects, const QString& label);
    void remove(const QList<int>& indices, const QString& label);
    void setPageSettings(const PageSettings& settings, const QString& label);
    void setTitle(const QString& title, const QString& label);
    void addPage(const QString& label);
    void removePage(const QString& label);

    // Called while a drag changes objects in place.
    void notifyContentChanged() { emit contentChanged(); }

signals:
    void contentChanged();
    void selectionChanged();
    void pageSwitched();
    void modifiedChanged(bool modified);

private:
    friend class ObjectsCommand;
    friend class PageCommand;
    friend class TitleCommand;
    friend class PagesCommand;

    TemplatePage& pageAt(int index) { return m_template.page(index); }
    void showPage(int index);
    void setTitleDirectly(const QString& title);
    void insertPageDirectly(int index, TemplatePage page);
    void removePageDirectly(int index);

    ReportTemplate m_template;
    QString m_title;
    QString m_fileName;
    QUndoStack m_undo;
    int m_page = 0;
    QList<int> m_selection;
    int m_session = 0; // counts selection changes, so merging stays within one
};

}
