/*
 * Turns a report template and its datasets into finished pages of drawing primitives. Each
 * template page is first compiled into a plan: bands sorted into roles, objects given to bands,
 * expressions parsed and totals given slots. A pass then walks the master rows, opens and closes
 * groups, and places bands at a vertical cursor, starting a new page when one does not fit. When
 * an expression reads the total page count the pass runs twice, the second time reusing recorded
 * layouts. Cursor, open groups, totals and the copy of the last printed row are shared state, so
 * the order of footers, clearing, headers, row and accumulation matters.
 */
#include "report/Preparer.h"

#include "core/Errors.h"
#include "report/DisplayFormat.h"
#include "report/Expression.h"
#include "report/ObjectPrimitives.h"
#include "report/TextMeasure.h"
#include "report/TextTemplate.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// When a total starts again from zero. It follows from the band the total is written in: the page
// footer and loose objects per page, group bands per group, other bands never within one template
// page.
enum class Reset { Never, Page, Group };

// One running total. Each addAggregate call makes its own slot, so the same sum written in a group
// footer and in the summary is kept twice and reset separately.
struct AggregateSlot {
    AggregateKind kind;
    Expression arg;
    Reset reset = Reset::Never;
    int level = 0;
    double sum = 0;
    // For Count this is the number of rows; for the other kinds it counts only values that were
    // not null, which makes it the divisor of Avg.
    qint64 count = 0;
    QVariant min, max;

    // Clears only the running figures; kind, argument, reset rule and level belong to the compiled
    // plan and stay.
    void clear()
    {
        sum = 0;
        count = 0;
        min = max = QVariant();
    }
    // With nothing accumulated, Sum and Count give 0 while Avg, Min and Max give an invalid
    // variant.
    QVariant value() const
    {
        switch (kind) {
        case AggregateKind::Sum: return sum;
        case AggregateKind::Count: return double(count);
        // The test avoids dividing by zero. Values 10, null and 20 give sum 30 and count 2, so the
        // average is 15, not 10.
        case AggregateKind::Avg: return count ? QVariant(sum / double(count)) : QVariant();
        case AggregateKind::Min: return min;
        case AggregateKind::Max: return max;
        }
        return {};
    }
};

// A template object with its texts compiled. It points into the template, which must outlive the
// run.
struct CompiledObject {
    const ReportObject* object = nullptr;
    QRectF rect; // x on the paper, y from the band's top
    TextTemplate text;
    int measureFont = -1; // TextMeasure handle
    int outputFont = -1;  // index into the prepared report's fonts, for the pass under way
};

// A band ready to be laid out. Its address identifies it in role pointers and in recorded layouts,
// so it must not move once compiled.
struct CompiledBand {
    const BandObject* band = nullptr; // null for the objects outside every band
    double height = 0;
    std::vector<CompiledObject> objects;
    int dataSet = -1;
    Expression filter;
    Expression condition;
    bool readsLastRow = false; // footers show the last row printed, not the next one
    bool readsTotalPages = false;
};

// One template page, ready to run.
struct Plan {
    const TemplatePage* page = nullptr;
    CompiledBand overlay;
    // The role pointers refer to entries of bands and stay null when the page has no such band.
    CompiledBand* title = nullptr;
    CompiledBand* pageHeader = nullptr;
    CompiledBand* pageFooter = nullptr;
    CompiledBand* summary = nullptr;
    CompiledBand* master = nullptr;
    std::vector<CompiledBand*> groupHeaders; // outermost first
    // Holds null at the level of a group without a footer, so one index serves both lists.
    std::vector<CompiledBand*> groupFooters; // same order as their headers
    // Held by pointer so that growing the vector leaves the role pointers valid.
    std::vector<std::unique_ptr<CompiledBand>> bands;
    std::vector<AggregateSlot> aggregates;
};

// Removes one enclosing pair only: "[Total]" becomes "Total", but "[A] + [B]" stays whole because
// its first bracket closes before the end.
QString stripBrackets(QString text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('[')) && closingBracket(text, 0) == text.size() - 1)
        text = text.mid(1, text.size() - 2);
    return text;
}

// Drops the 9-character form prefix in any letter case: "MainForm.Orders" becomes "Orders".
QString dataSetName(QString name)
{
    name = name.trimmed();
    if (name.startsWith(QLatin1String("MainForm."), Qt::CaseInsensitive))
        name = name.mid(9);
    return name;
}

// One preparation from compiling to the last page. It is also the context expressions read from,
// so what a field or variable yields depends on the state of the run at that moment. compile()
// appends plans, so prepare() is for a single call.
class Run : public EvalContext {
public:
    Run(const ReportTemplate& report, const QList<DataSet*>& dataSets, const QString& source, const QDateTime& now,
        const QString& selection, int skippedPlaces)
        : m_template(report), m_dataSets(dataSets), m_source(source), m_now(now), m_selection(selection),
          m_skippedPlaces(skippedPlaces)
    {
        // Keeps m_fields parallel to m_dataSets: the same index names a dataset and its fields.
        for (DataSet* d : m_dataSets)
            m_fields.append(d->fieldNames());
    }

    PreparedReport prepare(const QString& title)
    {
        // Compiling comes first because it is what finds out whether the total page count is used,
        // and so whether the first pass must be recorded.
        compile();
        m_recording = m_needsTotalPages;
        PreparedReport first = pass(title);
        m_recording = false;
        if (!m_needsTotalPages)
            return first;
        // The second pass prints the page count the first one found. It runs
        // the same rows onto the same pages, so the bands that do not show the
        // count are laid out as the first pass laid them out.
        m_totalPages = first.pageCount();
        // Recorded primitives refer to fonts and images by index, so the second pass must start
        // from the very same lists.
        m_replayFonts = std::move(first.fonts);
        m_replayImages = std::move(first.images);
        // Releases the first pass's pages before the second builds its own.
        first = PreparedReport();
        m_replaying = true;
        return pass(title);
    }

    // EvalContext
    QVariant field(int dataSet, const QString& name) override
    {
        // While footers print, the dataset already stands on the next row or past the end; the
        // snapshot gives them the last printed row instead. Fields or datasets it does not hold
        // are read live.
        if (m_useSnapshot && dataSet == m_snapshotDataSet) {
            auto it = m_snapshot.constFind(name);
            if (it != m_snapshot.constEnd())
                return *it;
        }
        DataSet* d = m_dataSets.at(dataSet);
        return d->eof() ? QVariant() : d->value(name);
    }

    QVariant variable(Variable v) override
    {
        switch (v) {
        case Variable::Date: return m_now.date();
        case Variable::Time: return m_now.time();
        // startPage() adds the page before laying anything out on it, so the count is the current
        // page's number, starting at 1 and running on across template pages.
        case Variable::Page: return double(m_out.pageCount());
        // Still 0 during the first pass; bands that show it are laid out again in the second.
        case Variable::TotalPages: return double(m_totalPages);
        case Variable::Line: return double(m_line);
        case Variable::Selection: return m_selection;
        }
        return {};
    }

    // Slot numbers are local to a plan, so m_plan must be the plan whose expression is being
    // evaluated.
    QVariant aggregate(int slot) override { return m_plan->aggregates.at(size_t(slot)).value(); }

private:
    // ---- compiling --------------------------------------------------------

    class Scope : public CompileScope {
    public:
        // Compiles expressions on behalf of one band: the callbacks note on that band, and on the
        // run, what its expressions use.
        Scope(Run& run, Plan& plan, CompiledBand& band, Reset reset, int level)
            : m_run(run), m_plan(plan), m_band(band), m_reset(reset), m_level(level)
        {}
        int findDataSet(const QString& name) override { return m_run.findDataSet(name); }
        // Matches in any letter case but returns the dataset's own spelling.
        QString findField(int dataSet, const QString& name) override
        {
            for (const QString& f : m_run.m_fields.at(dataSet))
                if (f.compare(name, Qt::CaseInsensitive) == 0)
                    return f;
            return {};
        }
        bool findBareField(const QString& name, int* dataSet, QString* field) override
        {
            // A field named without its dataset is looked up in the master's dataset first, then
            // in the others in list order. With three datasets and master 2 the order is 2, 0, 1.
            const int preferred = m_plan.master ? m_plan.master->dataSet : -1;
            QList<int> order;
            if (preferred >= 0)
                order << preferred;
            for (int i = 0; i < m_run.m_dataSets.size(); ++i)
                if (i != preferred)
                    order << i;
            for (int d : order) {
                QString f = findField(d, name);
                if (!f.isEmpty()) {
                    *dataSet = d;
                    *field = f;
                    return true;
                }
            }
            return false;
        }
        void fieldUsed(int dataSet, const QString& field) override
        {
            // Only fields read by bands that show the last printed row are noted, so each row
            // copies no more than those bands need.
            if (m_band.readsLastRow && m_plan.master && dataSet == m_plan.master->dataSet)
                m_run.m_snapshotFields.insert(field);
        }
        void variableUsed(Variable v) override
        {
            // A single use anywhere makes the whole report run in two passes; the band's own flag
            // makes it be laid out again in the second.
            if (v == Variable::TotalPages) {
                m_run.m_needsTotalPages = true;
                m_band.readsTotalPages = true;
            }
        }
        int addAggregate(AggregateKind kind, const Expression& arg, const QString& band) override
        {
            // Totals run over the master rows only, so a band named in the expression must be the
            // master itself; no name means the same.
            if (!band.isEmpty()
                && (!m_plan.master || m_plan.master->band->name.compare(band, Qt::CaseInsensitive) != 0))
                throw AppError(
                    UserText("[REP_ERR_TOTALE_BANDA]", "there is no master data band \"%1\" to total", {band}));
            AggregateSlot slot;
            slot.kind = kind;
            slot.arg = arg;
            slot.reset = m_reset;
            slot.level = m_level;
            m_plan.aggregates.push_back(slot);
            // The index returned is the one aggregate() later receives.
            return int(m_plan.aggregates.size()) - 1;
        }

    private:
        Run& m_run;
        Plan& m_plan;
        CompiledBand& m_band;
        Reset m_reset;
        int m_level;
    };

    [[noreturn]] void fail(const UserText& where, const UserText& message) const
    {
        throw AppError(UserText("[REP_ERR_REPORT]", "Report \"%1\": %2: %3", {m_source, where, message}));
    }

    static UserText describe(const ReportObject& object)
    {
        const bool band = object.kind() == ObjectKind::Band;
        if (object.name.isEmpty())
            return band ? UserText("[REP_BANDA]", "band") : UserText("[REP_OGGETTO]", "object");
        return band ? UserText("[REP_BANDA_NOME]", "band \"%1\"", {object.name})
                    : UserText("[REP_OGGETTO_NOME]", "object \"%1\"", {object.name});
    }

    int findDataSet(const QString& name) const
    {
        for (int i = 0; i < m_dataSets.size(); ++i)
            if (m_dataSets.at(i)->name().compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    void compile()
    {
        // All pages compile before any is run, so a bad expression on the last page fails before
        // pages are made.
        for (const TemplatePage& page : m_template.pages)
            m_plans.push_back(compilePage(page));
    }

    std::unique_ptr<Plan> compilePage(const TemplatePage& page)
    {
        auto plan = std::make_unique<Plan>();
        plan->page = &page;
        std::vector<const BandObject*> bands;
        for (const auto& object : page.objects)
            if (object->kind() == ObjectKind::Band)
                bands.push_back(static_cast<const BandObject*>(object.get()));
        // Position on the design page decides group nesting and which band claims an object; the
        // stable sort keeps template order for bands with equal tops.
        std::stable_sort(bands.begin(), bands.end(), [](auto* a, auto* b) { return a->rect.y() < b->rect.y(); });

        for (const BandObject* band : bands) {
            auto compiled = std::make_unique<CompiledBand>();
            compiled->band = band;
            compiled->height = band->rect.height();
            CompiledBand* c = compiled.get();
            plan->bands.push_back(std::move(compiled));
            auto single = [&](CompiledBand*& slot) {
                if (slot)
                    fail(describe(*band),
                         UserText("[REP_ERR_BANDA_UNICA]", "a page can have only one band of the kind %1",
                                  {bandTypeCaption(band->type)}));
                slot = c;
            };
            switch (band->type) {
            case BandType::ReportTitle: single(plan->title); break;
            case BandType::PageHeader: single(plan->pageHeader); break;
            case BandType::PageFooter:
                single(plan->pageFooter);
                c->readsLastRow = true;
                break;
            case BandType::ReportSummary:
                single(plan->summary);
                c->readsLastRow = true;
                break;
            case BandType::MasterData: single(plan->master); break;
            case BandType::GroupHeader:
                plan->groupHeaders.push_back(c);
                // A repeated header can be printed again by a page break among the footers, and
                // then it must show the group that is ending.
                c->readsLastRow = band->repeat;
                break;
            case BandType::GroupFooter:
                plan->groupFooters.push_back(c);
                c->readsLastRow = true;
                break;
            }
        }
        // Footers nest the other way round: the one nearest the data closes the innermost group.
        std::reverse(plan->groupFooters.begin(), plan->groupFooters.end());
        const size_t groups = plan->groupHeaders.size();
        // Also guards the subtraction below from wrapping around. For headers A, B, C and footers
        // for C and B from top to bottom, the reversed list is B, C and the padded one is none, B,
        // C.
        if (plan->groupFooters.size() > groups)
            fail(describe(*plan->groupFooters.back()->band),
                 UserText("[REP_ERR_PIEDE_SENZA_TESTA]", "a group footer needs a group header"));
        if (groups && !plan->master)
            fail(describe(*plan->groupHeaders.front()->band),
                 UserText("[REP_ERR_GRUPPO_SENZA_DATI]", "a group needs a master data band"));
        // Footers pair with the innermost headers: fill the outer ones with none.
        plan->groupFooters.insert(plan->groupFooters.begin(), groups - plan->groupFooters.size(), nullptr);

        if (plan->master) {
            const BandObject& band = *plan->master->band;
            // A master without a dataset name keeps index -1 and later prints exactly once.
            if (!band.dataSet.trimmed().isEmpty()) {
                plan->master->dataSet = findDataSet(dataSetName(band.dataSet));
                if (plan->master->dataSet < 0)
                    fail(describe(band), noDataSet(band.dataSet));
            }
        }

        // Objects belong to the band their top edge lies in.
        for (const auto& object : page.objects) {
            if (object->kind() == ObjectKind::Band)
                continue;
            CompiledBand* owner = &plan->overlay;
            for (auto& band : plan->bands) {
                const QRectF& r = band->band->rect;
                // The top edge is inclusive and the bottom exclusive: an object at y 30 between
                // bands 10..30 and 30..50 goes to the second. Where bands overlap, the first in
                // top order takes it; an object in no band stays in the overlay.
                if (object->rect.y() >= r.y() && object->rect.y() < r.y() + r.height()) {
                    owner = band.get();
                    break;
                }
            }
            CompiledObject c;
            c.object = object.get();
            // Makes y relative to the band: an object at 34 in a band starting at 30 gets 4.
            // Overlay objects keep their place on the page.
            c.rect = object->rect.translated(0, owner->band ? -owner->band->rect.y() : 0);
            owner->objects.push_back(std::move(c));
        }

        // Runs after the master's dataset is resolved and all objects are assigned, because name
        // lookup and footer levels depend on both.
        for (auto& band : plan->bands)
            compileBand(*plan, *band);
        compileBand(*plan, plan->overlay);
        return plan;
    }

    // `what`: the setting as the designer names it.
    Expression compileCondition(Scope& scope, const BandObject& band, const QString& text, const UserText& what)
    {
        // A blank setting gives a null expression, which the row filter takes as accepting each
        // row.
        if (text.trimmed().isEmpty())
            return {};
        try {
            return compileExpression(stripBrackets(text), scope);
        } catch (const NotAnExpression&) {
            fail(describe(band), UserText("[REP_ERR_CONDIZIONE]", "%1 \"%2\" is not a valid expression", {what, text}));
        } catch (const AppError& e) {
            fail(describe(band), UserText::joined("%1 \"%2\": %3", {what, text, e.text()}));
        }
    }

    void compileBand(Plan& plan, CompiledBand& band)
    {
        Reset reset = Reset::Never;
        int level = 0;
        if (band.band) {
            switch (band.band->type) {
            case BandType::PageFooter: reset = Reset::Page; break;
            case BandType::GroupHeader:
            case BandType::GroupFooter: {
                auto& list = band.band->type == BandType::GroupHeader ? plan.groupHeaders : plan.groupFooters;
                reset = Reset::Group;
                // The index counts levels without a footer too, so a footer gets the same level as
                // its header.
                level = int(std::find(list.begin(), list.end(), &band) - list.begin());
                break;
            }
            default: break;
            }
        } else {
            reset = Reset::Page;
        }
        Scope scope(*this, plan, band, reset, level);
        if (band.band) {
            band.filter = compileCondition(scope, *band.band, band.band->filter, UserText("[DES_FILTRO]", "Only when"));
            band.condition = compileCondition(scope, *band.band, band.band->condition,
                                              UserText("[DES_CONDIZIONE]", "Group by"));
            if (band.band->type == BandType::GroupHeader && band.condition.isNull())
                fail(describe(*band.band),
                     UserText("[REP_ERR_TESTA_SENZA_CONDIZIONE]", "a group header needs a condition"));
        }
        for (CompiledObject& object : band.objects) {
            const ObjectKind kind = object.object->kind();
            // Other kinds carry no text to evaluate.
            if (kind != ObjectKind::Text && kind != ObjectKind::Barcode)
                continue;
            if (kind == ObjectKind::Text)
                object.measureFont = m_measure.font(static_cast<const TextObject&>(*object.object).font);
            try {
                object.text = TextTemplate::compile(object.object->lines.join(QLatin1Char('\n')), scope);
            } catch (const AppError& e) {
                fail(describe(*object.object), e.text());
            }
        }
    }

    // ---- running ----------------------------------------------------------

    PreparedReport pass(const QString& title)
    {
        m_out = PreparedReport();
        m_out.title = title;
        if (m_replaying) {
            // The replayed bands keep the font and image numbers of the first pass.
            m_out.fonts = std::move(m_replayFonts);
            m_out.images = std::move(m_replayImages);
        }
        for (auto& plan : m_plans) {
            // When replaying, the font numbers cached in the objects remain right because the
            // first pass's font list was restored. Otherwise they go back to -1 and are assigned
            // at first use.
            if (m_replaying)
                break;
            for (auto& band : plan->bands)
                for (CompiledObject& object : band->objects)
                    object.outputFont = -1;
            for (CompiledObject& object : plan->overlay.objects)
                object.outputFont = -1;
        }
        // Line numbers run on from one template page to the next, while totals are cleared for
        // each.
        m_line = 0;
        for (auto& plan : m_plans) {
            m_plan = plan.get();
            for (AggregateSlot& slot : m_plan->aggregates)
                slot.clear();
            runPlan();
        }
        return std::move(m_out);
    }

    void runPlan()
    {
        Plan& plan = *m_plan;
        // Must be set before startPage(), which uses it to print the title and to choose the page
        // bands.
        m_firstPageOfPlan = true;
        startPage();

        if (plan.master)
            runMaster(plan);

        if (plan.summary) {
            // The summary comes after the row loop, when the dataset may already be past its last
            // row.
            m_useSnapshot = true;
            place(*plan.summary);
            m_useSnapshot = false;
        }
        endPage();
    }

    // Runs the data loop of one template page. An accepted row is handled in a fixed order:
    // footers of ended groups, clearing of their totals, new headers, the row itself, its totals,
    // then its snapshot.
    void runMaster(Plan& plan)
    {
        CompiledBand& master = *plan.master;
        DataSet* data = master.dataSet >= 0 ? m_dataSets.at(master.dataSet) : nullptr;
        m_snapshotDataSet = master.dataSet;
        m_snapshot.clear();
        const size_t groups = plan.groupHeaders.size();
        std::vector<QString> keys(groups);
        bool started = false;

        auto printFooters = [&](size_t from) {
            endRow();
            m_useSnapshot = true;
            // Goes from the innermost level out to from: with 3 groups and from 1 it prints level
            // 2, then level 1. The countdown form keeps the unsigned index from passing below
            // zero.
            for (size_t level = groups; level-- > from;) {
                // The group being closed still counts as open, so a page break before its footer
                // repeats its header.
                m_openGroups = level + 1;
                if (plan.groupFooters[level])
                    place(*plan.groupFooters[level]);
            }
            m_openGroups = from;
            m_useSnapshot = false;
        };

        // Without a dataset, or for the current record only, the band prints at most once and the
        // dataset is not rewound.
        const bool once = !data || master.band->currentRecordOnly;
        if (data && !once)
            data->first();
        m_column = 0;
        m_rowHeight = 0;
        // Leaves the first places blank. With 3 columns and 4 places skipped, the first row prints
        // in the second place of the second line.
        if (master.band->columns > 1)
            for (int i = 0; i < m_skippedPlaces; ++i)
                skipPlace(master);
        for (bool more = data ? !data->eof() : true; more;) {
            // A rejected row does nothing: it changes no group, total, line number or snapshot.
            const bool accepted = master.filter.isNull() || isTrue(evaluate(master.filter, *master.band));
            if (accepted) {
                // The outermost level whose key changed; groups itself means none did. From
                // Rome/January to Milan/January it is 0, so the inner group restarts too although
                // its own key is the same.
                size_t changed = groups;
                for (size_t level = 0; level < groups; ++level) {
                    // Keys are compared as formatted text, so values that display alike fall in
                    // the same group.
                    QString key = formatValue(
                        evaluate(plan.groupHeaders[level]->condition, *plan.groupHeaders[level]->band));
                    if (!started || key != keys[level]) {
                        changed = std::min(changed, level);
                    }
                    keys[level] = key;
                }
                if (started && changed < groups)
                    printFooters(changed);
                // Comes after the footers have shown the old totals and before the headers open
                // the new groups.
                for (AggregateSlot& slot : plan.aggregates)
                    if (slot.reset == Reset::Group && size_t(slot.level) >= changed)
                        slot.clear();
                for (size_t level = changed; level < groups; ++level) {
                    endRow();
                    // Only the outer groups count as open while this header is placed; otherwise a
                    // page break would print it twice.
                    m_openGroups = level;
                    // Asks for room for one row at its design height, so a header is not left
                    // alone at the foot of a page.
                    place(*plan.groupHeaders[level], master.height);
                }
                m_openGroups = groups;
                started = true;
                ++m_line;
                placeRow(master);
                // Totals are added after the row is placed. If row 41 starts a new page, the
                // footer of the old page shows 40 rows and row 41 counts on the new one.
                accumulate(plan);
                // Taken after placing for the same reason: a page footer printed to make room for
                // this row must show the row before it. It must also precede next().
                if (data)
                    for (const QString& f : std::as_const(m_snapshotFields))
                        m_snapshot.insert(f, data->eof() ? QVariant() : data->value(f));
            }
            // Must leave before next(), since there may be no dataset at all here.
            if (once)
                break;
            data->next();
            more = !data->eof();
        }
        // Without an accepted row no group was opened, so there is no footer to print.
        if (started)
            printFooters(0);
        // Moves the cursor below a line of places left partly filled, so the summary does not
        // overprint it.
        endRow();
        m_openGroups = 0;
    }

    // A row of a band of several columns goes to the next place across,
    // the line below starting once the places across are full.
    void placeRow(CompiledBand& band)
    {
        const int columns = band.band->columns;
        if (columns <= 1) {
            place(band);
            return;
        }
        Laid laid = layout(band);
        // Only the first place of a line may break the page; the others share its top even when
        // they are taller.
        if (m_column == 0 && startsNewPage(laid.height)) {
            newPage();
            // Laid out again because texts can depend on the page number or on page totals that
            // were just cleared.
            laid = layout(band);
        }
        const double height = laid.height;
        output(std::move(laid), m_y, m_column * band.band->columnPitch);
        takePlace(columns, height);
    }

    void skipPlace(const CompiledBand& band)
    {
        if (m_column == 0 && startsNewPage(band.height))
            newPage();
        takePlace(band.band->columns, band.height);
    }

    // The first margin absorbs rounding: with the bottom at 280 and the cursor at 270, height 10
    // fits and 10.5 does not. The second test keeps a band taller than the page from starting
    // empty pages forever, since it is placed at the top regardless.
    bool startsNewPage(double height) const { return m_y + height > contentBottom() + 0.001 && m_y > m_pageTop + 0.01; }

    void takePlace(int columns, double height)
    {
        m_rowHeight = std::max(m_rowHeight, height);
        if (++m_column == columns)
            endRow();
    }

    // The line of places across ends: the cursor goes below its tallest.
    void endRow()
    {
        // Does nothing when no line is pending, so it can be called before any full-width band.
        if (m_column == 0)
            return;
        m_y += m_rowHeight;
        m_column = 0;
        m_rowHeight = 0;
    }

    void accumulate(Plan& plan)
    {
        for (AggregateSlot& slot : plan.aggregates) {
            // Count takes the row whatever its argument holds, even null.
            if (slot.kind == AggregateKind::Count) {
                ++slot.count;
                continue;
            }
            QVariant v;
            try {
                v = slot.arg.evaluate(*this);
            } catch (const AppError& e) {
                fail(UserText("[REP_TOTALE_DI]", "total of \"%1\"", {slot.arg.source()}), e.text());
            }
            // Nulls are left out of Sum, Avg, Min and Max.
            if (!v.isValid() || v.isNull())
                continue;
            ++slot.count;
            if (slot.kind == AggregateKind::Sum || slot.kind == AggregateKind::Avg)
                slot.sum += toNumber(v);
            else if (slot.kind == AggregateKind::Min && (!slot.min.isValid() || compareValues(v, slot.min) < 0))
                slot.min = v;
            else if (slot.kind == AggregateKind::Max && (!slot.max.isValid() || compareValues(v, slot.max) > 0))
                slot.max = v;
        }
    }

    QVariant evaluate(const Expression& e, const BandObject& band)
    {
        try {
            return e.evaluate(*this);
        } catch (const AppError& error) {
            fail(UserText::joined("%1, \"%2\"", {describe(band), e.source()}), error.text());
        }
    }

    // ---- pages ------------------------------------------------------------

    double contentTop() const { return m_plan->page->marginTop; }
    // The lowest y that rows may reach. For paper 297 high, margin 10 and a footer of 15 it is
    // 272; on a first page that omits its footer it is 287.
    double contentBottom() const
    {
        double bottom = m_plan->page->paperSize().height() - m_plan->page->marginBottom;
        if (showPageBand(m_plan->pageFooter))
            bottom -= m_plan->pageFooter->height;
        return bottom;
    }
    bool showPageBand(const CompiledBand* band) const
    {
        return band && (!m_firstPageOfPlan || band->band->onFirstPage);
    }

    // lastRow: the page starts while footers print, so a repeated group header
    // shows the group that is ending.
    void startPage(bool lastRow = false)
    {
        if (m_out.pageCount() >= Preparer::maxPages)
            throw AppError(UserText("[REP_ERR_PAGINE]", "Report \"%1\" would have more than %2 pages",
                                    {m_source, QString::number(Preparer::maxPages)}));
        PreparedPage page;
        page.size = m_plan->page->paperSize();
        // Added before anything is laid out, because output() writes to the last page and the page
        // number is the page count.
        m_out.pages.push_back(std::move(page));
        for (AggregateSlot& slot : m_plan->aggregates)
            if (slot.reset == Reset::Page)
                slot.clear();
        m_y = contentTop();
        // Drawn first, so bands appear on top of it, and at y 0 because its objects keep page
        // coordinates.
        if (!m_plan->overlay.objects.empty())
            output(layout(m_plan->overlay), 0);
        if (m_firstPageOfPlan && m_plan->title)
            put(*m_plan->title);
        // Uses put() here, since place() could ask for another new page from inside this one.
        if (showPageBand(m_plan->pageHeader))
            put(*m_plan->pageHeader);
        for (size_t level = 0; level < m_openGroups; ++level) {
            CompiledBand& header = *m_plan->groupHeaders[level];
            if (header.band->repeat) {
                m_useSnapshot = lastRow;
                put(header);
                m_useSnapshot = false;
            }
        }
        // The cursor below all fixed bands. A page whose cursor is still here holds no content
        // yet, and breaking it would gain no room.
        m_pageTop = m_y;
    }

    void endPage()
    {
        if (showPageBand(m_plan->pageFooter)) {
            const bool saved = m_useSnapshot;
            m_useSnapshot = true;
            Laid laid = layout(*m_plan->pageFooter);
            // The footer sits on the bottom margin wherever the content ended.
            const double y = m_plan->page->paperSize().height() - m_plan->page->marginBottom
                             - m_plan->pageFooter->height;
            m_y = y;
            output(std::move(laid), y);
            m_useSnapshot = saved;
        }
        // Cleared only after the footer, whose own first-page rule still needs it.
        m_firstPageOfPlan = false;
    }

    void newPage()
    {
        const bool saved = m_useSnapshot;
        endPage();
        // The new page's header describes what comes next and reads the live row; only repeated
        // group headers are told that footers are printing. The mode is restored for the band that
        // caused the break.
        m_useSnapshot = false;
        startPage(saved);
        m_useSnapshot = saved;
    }

    // Places a band at the cursor, on a new page when it does not fit;
    // keepWith asks for room for that much more below it.
    void place(CompiledBand& band, double keepWith = 0)
    {
        // A band that asks for a new page gets none when the page is still empty, which avoids a
        // blank sheet.
        if (band.band->newPage && m_y > m_pageTop + 0.01)
            newPage();
        Laid laid = layout(band);
        if (m_y + laid.height + keepWith > contentBottom() + 0.001 && m_y > m_pageTop + 0.01) {
            newPage();
            laid = layout(band);
        }
        const double height = laid.height;
        output(std::move(laid), m_y);
        m_y += height;
    }

    // Places a band at the cursor whether it fits or not.
    void put(CompiledBand& band)
    {
        Laid laid = layout(band);
        const double height = laid.height;
        output(std::move(laid), m_y);
        m_y += height;
    }

    // ---- layout -----------------------------------------------------------

    struct Laid {
        double height = 0;
        std::vector<Primitive> items;
    };

    // Moves primitives from band coordinates to the paper and adds them to the current page; x is
    // used for places across.
    void output(Laid laid, double y, double x = 0)
    {
        auto& items = m_out.pages.back().items;
        for (Primitive& p : laid.items) {
            p.rect.translate(x, y);
            items.push_back(std::move(p));
        }
    }

    // A band laid out at the cursor: recorded in the first of two passes,
    // taken from the record in the second.
    Laid layout(CompiledBand& band)
    {
        if (m_replaying) {
            // The record is a plain sequence, so replay works only while bands are asked for in
            // the same order as in the first pass.
            const bool inStep = m_replayed < m_recorded.size() && m_recorded[m_replayed].band == &band;
            // Moved out of the record, since each entry is used once.
            if (inStep && !band.readsTotalPages)
                return std::move(m_recorded[m_replayed++].laid);
            Laid laid = layOut(band);
            // A count that makes a band taller or shorter moves everything
            // after it: lay the rest out afresh.
            if (inStep && laid.height == m_recorded[m_replayed].laid.height)
                ++m_replayed;
            else
                stopReplaying();
            return laid;
        }
        Laid laid = layOut(band);
        if (m_recording)
            m_recorded.push_back({&band, laid});
        return laid;
    }

    void stopReplaying()
    {
        // From here on layout() works afresh without recording; font and image numbers stay valid
        // because the report began with the first pass's lists.
        m_replaying = false;
        m_recorded.clear();
    }

    QString evaluateText(const CompiledObject& c, const QString& format)
    {
        try {
            return c.text.evaluate(*this, format);
        } catch (const AppError& e) {
            fail(UserText("[REP_OGGETTO_TESTO]", "%1, text \"%2\"",
                          {describe(*c.object), c.object->lines.join(QLatin1Char(' ')).left(80)}),
                 e.text());
        }
    }

    // Works in three steps: evaluate and break the texts, push objects down below texts that grew,
    // then emit primitives. Positions stay relative to the band's top.
    Laid layOut(CompiledBand& band)
    {
        struct Text {
            QStringList lines;
            double growth = 0;
            double lineHeight = 0;
        };
        const size_t n = band.objects.size();
        std::vector<Text> texts(n);
        for (size_t i = 0; i < n; ++i) {
            const CompiledObject& c = band.objects[i];
            if (c.object->kind() == ObjectKind::Barcode) {
                texts[i].lines = QStringList{evaluateText(c, QString())};
                continue;
            }
            if (c.object->kind() != ObjectKind::Text)
                continue;
            const auto& t = static_cast<const TextObject&>(*c.object);
            const QString value = evaluateText(c, t.format);
            Text& out = texts[i];
            out.lineHeight = m_measure.lineHeight(c.measureFont);
            // An empty text has no lines and so never grows, even if it may stretch.
            if (value.isEmpty())
                continue;
            out.lines = m_measure.breakLines(c.measureFont, value, c.rect.width() - 2 * t.padding, t.wordWrap);
            // Three lines of 5 mm with padding 1 need 17 mm, so a stretching box of 7 mm grows by
            // 10.
            const double needed = out.lines.size() * out.lineHeight + 2 * t.padding;
            if (t.stretch)
                out.growth = std::max(0.0, needed - c.rect.height());
            else {
                // A fixed box shows at least one line. The 0.05 forgives a box slightly too low:
                // 9.8 mm at 5 mm a line gives 1.96 + 0.05, so 2 lines.
                const int room = std::max(1,
                                          int(std::floor((c.rect.height() - 2 * t.padding) / out.lineHeight + 0.05)));
                if (out.lines.size() > room)
                    out.lines = out.lines.mid(0, room);
            }
        }
        // An object moves down by as much as the stretched texts above it grew,
        // themselves moved by what grew above them.
        std::vector<double> shift(n, 0);
        // Visiting objects from top to bottom ensures that the shift of whatever lies above is
        // final before it is used.
        std::vector<size_t> byTop(n);
        for (size_t i = 0; i < n; ++i)
            byTop[i] = i;
        std::stable_sort(byTop.begin(), byTop.end(),
                         [&](size_t a, size_t b) { return band.objects[a].rect.top() < band.objects[b].rect.top(); });
        double height = band.height;
        for (size_t k = 0; k < n; ++k) {
            const size_t i = byTop[k];
            const QRectF& r = band.objects[i].rect;
            for (size_t m = 0; m < k; ++m) {
                const size_t j = byTop[m];
                // Growth adds up down a column but not across: if A grows 10 and B below it grows
                // 4, C below B moves 14; two side-by-side texts growing 10 and 4 push what lies
                // below both by 10.
                if (texts[j].growth > 0 && band.objects[j].rect.bottom() <= r.top() + 0.01)
                    shift[i] = std::max(shift[i], shift[j] + texts[j].growth);
            }
            // The band never gets lower than its design height, but grows to hold the lowest
            // object.
            height = std::max(height, r.bottom() + shift[i] + texts[i].growth);
        }
        Laid laid;
        laid.height = band.band ? height : 0;
        // Emits in template order, not by position, so overlapping objects keep their stacking.
        for (size_t i = 0; i < n; ++i) {
            CompiledObject& c = band.objects[i];
            QRectF r = c.rect.translated(0, shift[i]);
            r.setHeight(r.height() + texts[i].growth);
            // Fonts enter the report when first laid out, and the number is then kept for the rest
            // of the pass.
            if (c.object->kind() == ObjectKind::Text && c.outputFont < 0)
                c.outputFont = m_out.fontIndex(static_cast<const TextObject&>(*c.object).font);
            appendPrimitives(*c.object, r, texts[i].lines, texts[i].lineHeight, c.outputFont, m_out, laid.items);
        }
        return laid;
    }

    const ReportTemplate& m_template;
    QList<DataSet*> m_dataSets;
    QList<QStringList> m_fields;
    QString m_source;
    QDateTime m_now;
    QString m_selection;
    int m_skippedPlaces = 0;
    int m_column = 0;       // the next place across of a band of several columns
    double m_rowHeight = 0; // the tallest of the places filled across
    TextMeasure m_measure;
    std::vector<std::unique_ptr<Plan>> m_plans;
    QSet<QString> m_snapshotFields;
    bool m_needsTotalPages = false;

    PreparedReport m_out;
    Plan* m_plan = nullptr;
    int m_totalPages = 0;
    qint64 m_line = 0;
    // Distance of the cursor from the top of the paper, in mm.
    double m_y = 0;
    double m_pageTop = 0;
    bool m_firstPageOfPlan = true;
    bool m_useSnapshot = false;
    size_t m_openGroups = 0; // group levels open at the cursor, outermost first
    int m_snapshotDataSet = -1;
    // Values of the last printed row, by field name; empty until a row has been printed.
    QHash<QString, QVariant> m_snapshot;

    // One layout of the first pass, with the band it belongs to kept only for comparison.
    struct Recorded {
        const CompiledBand* band;
        Laid laid;
    };
    bool m_recording = false;
    bool m_replaying = false;
    std::vector<Recorded> m_recorded;
    // The next record to be replayed.
    size_t m_replayed = 0;
    QList<FontStyle> m_replayFonts;
    QList<QImage> m_replayImages;
};

// Calls endReport() on every dataset that beginReport() was called on.
class ReportScope {
public:
    explicit ReportScope(const QList<DataSet*>& dataSets)
    {
        try {
            for (DataSet* d : dataSets) {
                d->beginReport();
                m_begun << d;
            }
        } catch (...) {
            // A constructor that throws gets no destructor call, so datasets already begun are
            // ended here. The one whose beginReport() failed was not yet added and is left alone.
            end();
            throw;
        }
    }
    ~ReportScope() { end(); }

private:
    void end() noexcept
    {
        for (DataSet* d : std::as_const(m_begun)) {
            // Caught one by one, so a failing dataset does not keep the others from being ended.
            try {
                d->endReport();
            } catch (...) {
                // Restoring a table's position must not hide the first error.
            }
        }
        m_begun.clear();
    }
    QList<DataSet*> m_begun;
};

}

Preparer::Preparer(const ReportTemplate& report, const QList<DataSet*>& dataSets, QString sourceName, QDateTime now)
    : m_template(report), m_dataSets(dataSets), m_source(std::move(sourceName)), m_now(std::move(now))
{}

// What the program narrowed, then what the template's data bands keep by
// their own filters, so the line states every condition the rows passed.
QString Preparer::statedSelection() const
{
    QStringList parts;
    if (!m_selection.isEmpty())
        parts << m_selection;
    for (const TemplatePage& page : m_template.pages)
        for (const auto& object : page.objects)
            if (object->kind() == ObjectKind::Band) {
                const auto& band = static_cast<const BandObject&>(*object);
                // A caption already present is not repeated, so two template pages with the same
                // filter state it once.
                if (band.type == BandType::MasterData && !band.filterCaption.isEmpty()
                    && !parts.contains(band.filterCaption))
                    parts << band.filterCaption;
            }
    return parts.join(QStringLiteral(" · "));
}

PreparedReport Preparer::prepare(const QString& title)
{
    // Declared before the run so that it is destroyed after it: the datasets are ended on success
    // and on any exception alike.
    ReportScope scope(m_dataSets);
    Run run(m_template, m_dataSets, m_source, m_now, statedSelection(), m_skippedPlaces);
    return run.prepare(title);
}

}
