/*
 * Holds the report template being edited together with the current page, the selection and the
 * undo stack. Edits such as change, insert and remove gather copies of the objects concerned and
 * push a command; pushing runs its redo at once, and that is what alters the page. The methods
 * ending in Directly change the template without recording a step. Object indices refer to the
 * current page, so switching pages drops the selection. A session counter, raised when the page or
 * selection changes, keeps edits made under different selections from merging into one undo step.
 */
#include "report_ui/DesignerDocument.h"

#include "report/TemplateFile.h"
#include "report_ui/DesignerCommands.h"

#include <algorithm>

namespace report {

PageSettings PageSettings::of(const TemplatePage& page)
{
    // The values are matched by position, so their order must stay that of the members of
    // PageSettings.
    return {page.name,       page.width,     page.height,      page.landscape,
            page.marginLeft, page.marginTop, page.marginRight, page.marginBottom};
}

// The page's objects are left alone, so settings can be put on a filled page or used to shape an
// empty one.
void PageSettings::applyTo(TemplatePage& page) const
{
    page.name = name;
    page.width = width;
    page.height = height;
    page.landscape = landscape;
    page.marginLeft = marginLeft;
    page.marginTop = marginTop;
    page.marginRight = marginRight;
    page.marginBottom = marginBottom;
}

DesignerDocument::DesignerDocument(QObject* parent) : QObject(parent)
{
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
}

TemplatePage DesignerDocument::blankPage()
{
    TemplatePage blank;
    blank.name = QStringLiteral("Page1");
    return blank;
}

void DesignerDocument::reset(ReportTemplate report, const QString& title, const QString& fileName)
{
    // At least one page must exist, because setPageIndex clamps to pageCount() - 1 and page()
    // needs something to return.
    if (report.pageCount() == 0)
        report.pages.push_back(blankPage());
    m_template = std::move(report);
    m_title = title;
    m_fileName = fileName;
    m_page = 0;
    m_selection.clear();
    ++m_session;
    // The old steps hold page and object indices of the previous template and must not be undone
    // on the new one.
    m_undo.clear();
    emit pageSwitched();
    emit contentChanged();
    emit selectionChanged();
    // Sent explicitly because clearing a stack that is already clean emits no cleanChanged.
    emit modifiedChanged(false);
}

void DesignerDocument::markSaved(const QString& fileName)
{
    m_fileName = fileName;
    m_undo.setClean();
    // Covers saving an unmodified document again, where setClean changes nothing and so emits
    // nothing.
    emit modifiedChanged(false);
}

void DesignerDocument::setPageIndex(int index)
{
    // With three pages, 7 becomes 2 and -4 becomes 0. The clamp needs a page count of at least
    // one.
    index = std::clamp(index, 0, pageCount() - 1);
    if (index == m_page)
        return;
    m_page = index;
    m_selection.clear();
    ++m_session;
    emit pageSwitched();
    emit selectionChanged();
    emit contentChanged();
}

void DesignerDocument::showPage(int index) { setPageIndex(index); }

// Drops duplicates and indices outside the page but keeps the given order: with five objects, {3,
// 3, 99, 1} becomes {3, 1}. The comparison also heeds order, so {1, 3} after {3, 1} counts as a
// new selection.
void DesignerDocument::setSelection(QList<int> indices)
{
    QList<int> valid;
    for (int index : indices)
        if (index >= 0 && index < objectCount() && !valid.contains(index))
            valid << index;
    if (valid == m_selection)
        return;
    m_selection = valid;
    ++m_session;
    emit selectionChanged();
}

int DesignerDocument::bandAt(double y) const
{
    // The same rule as preparation: bands from the top, the first whose span holds y.
    int found = -1;
    double foundTop = 0;
    for (int i = 0; i < objectCount(); ++i) {
        const ReportObject* o = object(i);
        if (o->kind() != ObjectKind::Band)
            continue;
        // The bottom edge is excluded, so with bands at 0 to 10 and 10 to 20, y = 10 falls in the
        // second. Where bands overlap the higher one wins, and at equal tops the lower index.
        if (y >= o->rect.y() && y < o->rect.y() + o->rect.height() && (found < 0 || o->rect.y() < foundTop)) {
            found = i;
            foundTop = o->rect.y();
        }
    }
    return found;
}

// An object belongs to a band by its top edge alone, however far it reaches below. Passing -1
// gives the objects that lie in no band.
QList<int> DesignerDocument::objectsInBand(int band) const
{
    QList<int> inside;
    for (int i = 0; i < objectCount(); ++i)
        if (object(i)->kind() != ObjectKind::Band && bandAt(object(i)->rect.y()) == band)
            inside << i;
    return inside;
}

// The given indices come first and must be valid, as they are not checked here. An object both
// selected and inside a selected band is listed once, so a move does not shift it twice.
QList<int> DesignerDocument::withBandContents(const QList<int>& indices) const
{
    QList<int> all = indices;
    for (int index : indices)
        if (object(index)->kind() == ObjectKind::Band)
            for (int inside : objectsInBand(index))
                if (!all.contains(inside))
                    all << inside;
    return all;
}

int DesignerDocument::findBand(BandType type) const
{
    for (int i = 0; i < objectCount(); ++i)
        if (object(i)->kind() == ObjectKind::Band && static_cast<const BandObject*>(object(i))->type == type)
            return i;
    return -1;
}

// Takes the lowest free number over all pages, ignoring case: with Memo1 and memo3 present the
// result is Memo2. Entries of alsoTaken must be lower case to be matched; they let a caller name
// several objects before any is inserted.
QString DesignerDocument::uniqueName(const ReportObject& o, const QSet<QString>& alsoTaken) const
{
    QString stem;
    switch (o.kind()) {
    case ObjectKind::Text: stem = QStringLiteral("Memo"); break;
    case ObjectKind::Line: stem = QStringLiteral("Line"); break;
    case ObjectKind::Shape: stem = QStringLiteral("Shape"); break;
    case ObjectKind::Picture: stem = QStringLiteral("Picture"); break;
    case ObjectKind::Barcode: stem = QStringLiteral("Barcode"); break;
    case ObjectKind::Band: {
        stem = bandTypeName(static_cast<const BandObject&>(o).type);
        stem[0] = stem[0].toUpper();
        break;
    }
    }
    QSet<QString> taken = alsoTaken;
    for (const TemplatePage& p : m_template.pages)
        for (const auto& other : p.objects)
            taken.insert(other->name.toLower());
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!taken.contains(name.toLower()))
            return name;
    }
}

namespace {
std::shared_ptr<const ReportObject> copyOf(const ReportObject& object)
{
    return std::shared_ptr<const ReportObject>(object.clone());
}

// What the file would store of an object, to tell whether an edit changed anything.
QByteArray stored(const ReportObject& object)
{
    // The object is wrapped in a one-page template because the serializer takes a whole report.
    ReportTemplate one;
    one.pages.emplace_back();
    one.pages.front().objects.push_back(object.clone());
    return TemplateFile::serialize(one);
}

QList<int> ascending(QList<int> indices)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}
}

void DesignerDocument::change(const QList<int>& indices, const std::function<void(ReportObject&)>& edit,
                              const QString& label, int mergeKey)
{
    changeEach(
        indices, [&edit](int, ReportObject& o) { edit(o); }, label, mergeKey);
}

void DesignerDocument::changeEach(const QList<int>& indices, const std::function<void(int, ReportObject&)>& edit,
                                  const QString& label, int mergeKey)
{
    ObjectsCommand::Slots before, after;
    for (int index : ascending(indices)) {
        if (index < 0 || index >= objectCount())
            continue;
        // The edit works on a clone, so the page stays untouched until the command is pushed and
        // the old state can still be compared and copied.
        std::unique_ptr<ReportObject> changed = object(index)->clone();
        edit(index, *changed);
        if (stored(*changed) == stored(*object(index)))
            continue;
        before.emplace_back(index, copyOf(*object(index)));
        after.emplace_back(index, std::shared_ptr<const ReportObject>(std::move(changed)));
    }
    // Pushing an empty step would also throw away the steps that could still be redone.
    if (after.empty())
        return;
    // Keys run within one selection, so an edit after choosing other objects starts a new step.
    const int key = mergeKey < 0 ? -1 : (m_session % 1000000) * 64 + mergeKey;
    // The key leaves 64 values per session, so mergeKey must stay below 64: session 3 with key 5
    // gives 197, session 4 gives 261. The modulo keeps the product within int. A key of -1 never
    // merges.
    m_undo.push(new ObjectsCommand(*this, m_page, ObjectsCommand::Kind::Change, std::move(before), std::move(after),
                                   label, m_selection, key));
}

// For edits already made on the live objects, such as a drag: before holds the earlier state,
// entry by entry for indices, and is taken over. The indices must be valid and distinct.
void DesignerDocument::changedInPlace(const QList<int>& indices, Objects before, const QString& label)
{
    std::vector<std::pair<int, std::unique_ptr<ReportObject>>> paired;
    for (int i = 0; i < indices.size() && size_t(i) < before.size(); ++i)
        paired.emplace_back(indices.at(i), std::move(before.at(size_t(i))));
    // Each old object travels with its index, since the command expects ascending slots while a
    // selection may be in any order.
    std::sort(paired.begin(), paired.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ObjectsCommand::Slots was, now;
    for (auto& [index, old] : paired) {
        was.emplace_back(index, std::shared_ptr<const ReportObject>(std::move(old)));
        now.emplace_back(index, copyOf(*object(index)));
    }
    if (now.empty())
        return;
    // Redo puts the changed objects back in place, which they already are.
    m_undo.push(new ObjectsCommand(*this, m_page, ObjectsCommand::Kind::Change, std::move(was), std::move(now), label,
                                   m_selection));
}

void DesignerDocument::insert(Objects objects, const QString& label)
{
    ObjectsCommand::Slots after;
    // New objects go to the end of the page, so the indices of existing ones do not shift.
    int index = objectCount();
    for (auto& o : objects)
        after.emplace_back(index++, std::shared_ptr<const ReportObject>(std::move(o)));
    if (after.empty())
        return;
    m_undo.push(new ObjectsCommand(*this, m_page, ObjectsCommand::Kind::Insert, {}, std::move(after), label));
}

void DesignerDocument::remove(const QList<int>& indices, const QString& label)
{
    ObjectsCommand::Slots before;
    for (int index : ascending(indices))
        if (index >= 0 && index < objectCount())
            before.emplace_back(index, copyOf(*object(index)));
    if (before.empty())
        return;
    m_undo.push(new ObjectsCommand(*this, m_page, ObjectsCommand::Kind::Remove, std::move(before), {}, label));
}

void DesignerDocument::setPageSettings(const PageSettings& settings, const QString& label)
{
    const PageSettings before = PageSettings::of(page());
    if (before == settings)
        return;
    m_undo.push(new PageCommand(*this, m_page, before, settings, label));
}

void DesignerDocument::setTitle(const QString& title, const QString& label)
{
    if (title == m_title)
        return;
    m_undo.push(new TitleCommand(*this, m_title, title, label));
}

void DesignerDocument::setTitleDirectly(const QString& title)
{
    m_title = title;
    emit contentChanged();
}

void DesignerDocument::addPage(const QString& label)
{
    TemplatePage blank;
    const PageSettings like = PageSettings::of(page());
    like.applyTo(blank);
    QSet<QString> names;
    for (const TemplatePage& p : m_template.pages)
        names.insert(p.name.toLower());
    // With three pages of which one is called Page4, the new page becomes Page5.
    int n = pageCount() + 1;
    while (names.contains(QStringLiteral("page%1").arg(n)))
        ++n;
    blank.name = QStringLiteral("Page%1").arg(n);
    m_undo.push(new PagesCommand(*this, m_page + 1, std::move(blank), true, label));
}

void DesignerDocument::removePage(const QString& label)
{
    if (pageCount() <= 1)
        return;
    // The command gets a copy of the whole page, objects included, so that undo can bring it back.
    m_undo.push(new PagesCommand(*this, m_page, page(), false, label));
}

void DesignerDocument::insertPageDirectly(int index, TemplatePage newPage)
{
    m_template.pages.insert(m_template.pages.begin() + index, std::move(newPage));
    // No clamped index equals -1, so setPageIndex cannot return early and announces the page even
    // when its number is the current one.
    m_page = -1;
    setPageIndex(index);
}

void DesignerDocument::removePageDirectly(int index)
{
    m_template.pages.erase(m_template.pages.begin() + index);
    m_page = -1;
    // Shows the page that moved into the gap, or the new last one if the end was removed. One page
    // must remain.
    setPageIndex(std::min(index, pageCount() - 1));
}

}
