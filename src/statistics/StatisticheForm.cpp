/*
 * Shows one bar or line chart at a time in a dialog and saves it as a picture or a PDF. The
 * widgets hold the choice of chart and criteria; redraw() reads them afresh, fetches the figures
 * and replaces the whole QChart rather than changing the old one. The constructor only builds and
 * connects, so the first figures are read when the window is shown: the criteria lists are filled
 * first, then the chart is drawn. After that a change of chart or criterion, or of the card and
 * journal tables by others, leads back to redraw(). Saving renders the view's scene, so the file
 * holds the chart last drawn.
 */
#include "statistics/StatisticheForm.h"

#include "context/CellarContext.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/FileNames.h"
#include "core/SafeWrite.h"
#include "data/CardColumns.h"
#include "data/CellarStatistics.h"
#include "data/LookupList.h"
#include "localisation/WindowWalk.h"
#include "os/FileDialogs.h"
#include "widgets/CommonCreation.h"
#include "widgets/ErrorGuard.h"
#include "widgets/OthersChanges.h"
#include "widgets/TypedText.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace {

// The chart entries in the order of TfrmStatistiche::Chart, and what each one
// measures on its value axis.
struct ChartTexts {
    const char* title;
    const char* axis;
};
constexpr ChartTexts kCharts[] = {
    {"[STAT_VALORE_GRUPPO]", "[STAT_VALORE]"},          {"[STAT_BOTTIGLIE_REGIONE]", "[STAT_BOTTIGLIE]"},
    {"[STAT_BOTTIGLIE_TIPOLOGIA]", "[STAT_BOTTIGLIE]"}, {"[STAT_MOVIMENTI_MESE]", "[STAT_BOTTIGLIE]"},
    {"[STAT_VALORE_TEMPO]", "[STAT_VALORE]"},           {"[STAT_SCADENZE_ANNO]", "[STAT_VINI]"},
};

// A value axis whose ticks are whole numbers 1, 2 or 5 times a power of ten
// apart, from a round bottom to a round top: counts of bottles and wines are
// whole, and the values are shown without decimals.
void setWholeNumberTicks(QValueAxis& axis, double bottom, double top)
{
    // Zero is kept inside the range, so the bars have their base on the plot.
    bottom = std::floor(qMin(bottom, 0.0));
    top = std::ceil(top);
    // With no figures both ends are 0, and the steps below need a span above zero: the axis then
    // runs from 0 to 1.
    if (top <= bottom)
        top = bottom + 1;
    double step = 1;
    // Tries 1, 2, 5, 10, 20, 50 and so on until at most 8 steps cover the span. For 0 to 37, steps
    // of 1 and 2 give 37 and 18.5, and 5 gives 7.4, so the axis runs from 0 to 40 by 5. The break
    // leaves the inner loop only; the outer condition makes the same test and ends the search.
    for (double magnitude = 1; (top - bottom) / step > 8; magnitude *= 10)
        for (const double factor : {1.0, 2.0, 5.0}) {
            step = factor * magnitude;
            if ((top - bottom) / step <= 8)
                break;
        }
    axis.setTickType(QValueAxis::TicksDynamic);
    // Ticks are counted from zero, so they fall on multiples of the step even when the axis starts
    // below it: for -120 to 900 the step is 200 and the range -200 to 1000.
    axis.setTickAnchor(0);
    axis.setTickInterval(step);
    axis.setRange(std::floor(bottom / step) * step, std::ceil(top / step) * step);
    axis.setLabelFormat(QStringLiteral("%.0f"));
}

// Category labels are shown whole: tilted when they do not fit side by side
// under their bars.
void fitCategoryLabels(QBarCategoryAxis& axis, const QStringList& labels, int plotWidth)
{
    axis.setTruncateLabels(false);
    const QFontMetrics metrics(axis.labelsFont());
    int widest = 0;
    for (const QString& label : labels)
        widest = qMax(widest, metrics.horizontalAdvance(label));
    // Each label gets an equal share of the width; an empty list must not reach the division.
    const int room = labels.isEmpty() ? plotWidth : plotWidth / int(labels.size());
    if (widest + metrics.averageCharWidth() <= room)
        return;
    // Upright when there are more than 12 labels or half the widest exceeds its share, else at a
    // slant. With 780 pixels and 10 labels the share is 78: a label of 120 is slanted, since 60
    // fits, and one of 160 stands upright.
    axis.setLabelsAngle(labels.size() > 12 || widest / 2 > room ? -90 : -45);
}

QComboBox* criterionList(QWidget* parent, const char* name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    // Any text can be typed as a criterion, and NoInsert keeps it from becoming an entry of the
    // list.
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    keepTypedText(*list);
    list->setMinimumWidth(160);
    return list;
}

}

TfrmStatistiche::TfrmStatistiche(CellarContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("frmStatistiche"));
    setWindowTitle(QStringLiteral("[STAT_TITOLO]"));
    resize(900, 600);

    selGrafico = new QComboBox(this);
    selGrafico->setObjectName(QStringLiteral("selGrafico"));
    // The rows follow kCharts, and chart() turns the row number straight into a Chart, so the
    // table, the enum and this list must keep one order.
    for (const ChartTexts& texts : kCharts)
        selGrafico->addItem(m_context.traduci(QLatin1String(texts.title)));
    auto* chartLabel = new QLabel(QStringLiteral("[STAT_GRAFICO]"), this);
    chartLabel->setObjectName(QStringLiteral("Label1"));
    chartLabel->setBuddy(selGrafico);

    chartView = new QChartView(this);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumSize(520, 360);
    // It only shows: Tab goes from the chart list straight to the filters.
    chartView->setFocusPolicy(Qt::NoFocus);
    chartView->viewport()->setFocusPolicy(Qt::NoFocus);

    // Both builders run before the layouts, which place the widgets they make. Qt's default Tab
    // order is the order of creation: chart list, criteria, buttons.
    QWidget* criteria = buildCriteria();
    buildButtons();

    auto* top = new QHBoxLayout;
    top->addWidget(chartLabel);
    top->addWidget(selGrafico, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(criteria);
    side->addStretch(1);
    side->addWidget(btnSalva);
    side->addWidget(btnChiudi);
    auto* body = new QHBoxLayout;
    body->addWidget(chartView, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    commonCreationStep(this, "Statistichefrm");
    // Runs once the widgets exist; the names given here are the object names set in
    // buildCriteria().
    WindowWalk(this, m_context.translationTable())
        .caption()
        .groupBox("GroupBox1")
        .checkBox("incarta")
        .components(WindowWalk::Labels | WindowWalk::BitButtons);

    // Connected after the list is filled: its first row becomes current as it is added, and that
    // would already start a redraw here.
    connect(selGrafico, &QComboBox::currentIndexChanged, this, guard::wrap([this] { redraw(); }));
    // Changes by others redraw the chart only; the criteria lists are filled again at the next
    // showing.
    refreshOnOthersChanges(*this, m_context.database(),
                           {QLatin1String(data::kCardTable), QLatin1String(data::kJournalTable)}, [this] { redraw(); });
}

QWidget* TfrmStatistiche::buildCriteria()
{
    auto* box = new QGroupBox(QStringLiteral(" [STAT_SELEZIONE] "), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* form = new QFormLayout(box);
    // Label1 is the caption of the chart list, so the criteria go on from Label2, in the order of
    // the add() calls.
    int labelNumber = 2;
    // The member is taken by reference, as it is still null here and add() creates the list it
    // will point to.
    auto add = [&](QComboBox*& list, const char* name, const char* caption) {
        list = criterionList(box, name);
        auto* label = new QLabel(QLatin1String(caption), box);
        label->setObjectName(QStringLiteral("Label%1").arg(labelNumber++));
        label->setBuddy(list);
        form->addRow(label, list);
        // A choice from the list, or a typed text once Enter or Tab ends it.
        connect(list, &QComboBox::activated, this, guard::wrap([this] { redraw(); }));
        // Neither signal is emitted when the program itself changes the text or the entries, so
        // refillLists() sets off no redraw through them.
        connect(list->lineEdit(), &QLineEdit::editingFinished, this, guard::wrap([this] { redraw(); }));
    };
    add(selGruppo, "selGruppo", "[GRUPPO]");
    add(seltipologia, "seltipologia", "[TIPOLOGIA]");
    add(selregione, "selregione", "[REGIONE]");
    add(selproduttore, "selproduttore", "[PRODUTTORE]");
    add(selfornitore, "selfornitore", "[FORNITORE]");
    incarta = new QCheckBox(QStringLiteral("[SOLO_CARTA]"), box);
    incarta->setObjectName(QStringLiteral("incarta"));
    form->addRow(incarta);
    connect(incarta, &QCheckBox::toggled, this, guard::wrap([this] { redraw(); }));
    return box;
}

void TfrmStatistiche::buildButtons()
{
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        // Enter in a criterion list ends the typing; it must not press a button.
        b->setAutoDefault(false);
        return b;
    };
    btnSalva = button("btnSalva", "[STAT_SALVA]");
    btnChiudi = button("btnChiudi", "[STAT_CHIUDI]");
    connect(btnSalva, &QPushButton::clicked, this, guard::wrap([this] { btnSalvaClick(); }));
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmStatistiche::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // the figures are not read again for it.
    if (e->spontaneous())
        return;
    // An exception must not travel through Qt's event handling, so the work runs in the guard, as
    // the slots do. The lists come first because redraw() takes its criteria from them.
    guard::run([this] {
        refillLists();
        redraw();
    });
}

void TfrmStatistiche::refillLists()
{
    const std::vector<QStringList> lists = data::readLookupLists(m_context.database());
    // Positions in data::kLookupFields.
    const std::pair<QComboBox*, size_t> fills[] = {
        {selGruppo, 0}, {selproduttore, 2}, {selfornitore, 3}, {seltipologia, 4}, {selregione, 6}};
    for (const auto& fill : fills) {
        QComboBox* list = fill.first;
        // The criterion outlives the refill, even when its text is no longer among the entries.
        const QString kept = list->currentText();
        const QSignalBlocker quiet(list);
        list->clear();
        QStringList entries = lists.at(fill.second);
        if (!entries.contains(QString()))
            entries.prepend(QString()); // the way back to "any"
        list->addItems(entries);
        // Adding entries to an emptied list makes the first one current. That is undone before the
        // kept text goes back, or the index would name a row that has nothing to do with the text.
        list->setCurrentIndex(-1);
        list->setEditText(kept);
    }
}

// The criteria are the texts in the edit fields, not the current rows: after a refill the index is
// -1 while the text still counts.
data::CardSelection TfrmStatistiche::selection() const
{
    data::CardSelection chosen;
    chosen.gruppo = selGruppo->currentText();
    chosen.tipologia = seltipologia->currentText();
    chosen.regione = selregione->currentText();
    chosen.produttore = selproduttore->currentText();
    chosen.fornitore = selfornitore->currentText();
    chosen.onlyWineList = incarta->isChecked();
    return chosen;
}

// A list without a current row gives -1, which is read as the first chart.
TfrmStatistiche::Chart TfrmStatistiche::chart() const { return Chart(qMax(0, selGrafico->currentIndex())); }

QChart* TfrmStatistiche::drawnChart() const { return chartView->chart(); }

data::ChartFigures TfrmStatistiche::figures(Chart which) const
{
    const data::CellarStatistics statistics(m_context.database());
    const data::CardSelection chosen = selection();
    // Only the two charts that run along time need today's date; the others depend on the criteria
    // alone.
    const QDate today = Clock::current().now().date();
    switch (which) {
    case Chart::StockValueByGroup: return statistics.stockValueByGroup(chosen);
    case Chart::BottlesByRegion: return statistics.bottlesByRegion(chosen);
    case Chart::BottlesByType: return statistics.bottlesByType(chosen);
    case Chart::MovementsPerMonth: return statistics.movementsPerMonth(chosen, today);
    case Chart::ValueOverTime: return statistics.valueOverTime(chosen, today);
    case Chart::WinesDue: return statistics.winesDuePerYear(chosen);
    }
    // Reached by no named chart. The switch has no default, so that a compiler can warn when a new
    // Chart has no case.
    return {};
}

void TfrmStatistiche::redraw()
{
    const Chart which = chart();
    // Read before anything is built: if this throws, the chart on screen stays and no half-made
    // one is left behind.
    const data::ChartFigures shown = figures(which);
    const ChartTexts& texts = kCharts[int(which)];

    auto* drawn = new QChart;
    drawn->setTitle(m_context.traduci(QLatin1String(texts.title)));
    drawn->setAnimationOptions(QChart::NoAnimation);

    QStringList labels = shown.labels;
    // QBarCategoryAxis accepts neither null nor repeated categories, and one left out would shift
    // the later names off their bars. A blank name therefore gets a text of its own.
    for (QString& label : labels)
        if (label.isEmpty())
            label = m_context.traduci(QStringLiteral("[STAT_NESSUNO]"));
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    // The room the plot has beside the value axis and the criteria.
    fitCategoryLabels(*categories, labels, qMax(chartView->width(), chartView->minimumWidth()) - 120);
    auto* values = new QValueAxis;
    values->setTitleText(m_context.traduci(QLatin1String(texts.axis)));
    drawn->addAxis(categories, Qt::AlignBottom);
    drawn->addAxis(values, Qt::AlignLeft);

    // Starting from 0 keeps zero in the range. Figures that are all 0 count as none, just like an
    // empty result.
    double top = 0.0, bottom = 0.0;
    bool anyFigure = false;
    for (const std::vector<double>& series : shown.series)
        for (double v : series) {
            top = qMax(top, v);
            bottom = qMin(bottom, v);
            anyFigure = anyFigure || v != 0.0;
        }

    if (which == Chart::ValueOverTime) {
        auto* line = new QLineSeries;
        line->setName(m_context.traduci(QStringLiteral("[STAT_VALORE]")));
        // A category axis has its first category centred at 0 and the next at 1, so the index
        // serves as x and each point stands over its label. This branch needs at least one series.
        for (size_t i = 0; i < shown.series[0].size(); ++i)
            line->append(double(i), shown.series[0][i]);
        drawn->addSeries(line);
        // An axis can be attached only to a series already in the same chart, hence addAxis() and
        // addSeries() first.
        line->attachAxis(categories);
        line->attachAxis(values);
    } else {
        auto* bars = new QBarSeries;
        // Names go to the series by position, so they must keep the order in which
        // movementsPerMonth() gives its series; a series beyond the names gets an empty one.
        const QStringList names = which == Chart::MovementsPerMonth
                                      ? QStringList{m_context.traduci(QStringLiteral("[STAT_CARICHI]")),
                                                    m_context.traduci(QStringLiteral("[STAT_SCARICHI]")),
                                                    m_context.traduci(QStringLiteral("[STAT_RETTIFICHE]"))}
                                      : QStringList{m_context.traduci(QLatin1String(texts.axis))};
        for (size_t s = 0; s < shown.series.size(); ++s) {
            auto* set = new QBarSet(names.value(int(s)));
            for (double v : shown.series[s])
                set->append(v);
            bars->append(set);
        }
        drawn->addSeries(bars);
        bars->attachAxis(categories);
        bars->attachAxis(values);
    }
    // Set after the series are attached, so that the round limits have the last word on the range.
    setWholeNumberTicks(*values, bottom, top);
    // The other charts have a single series, already named by the axis title.
    drawn->legend()->setVisible(which == Chart::MovementsPerMonth && anyFigure);
    drawn->legend()->setAlignment(Qt::AlignBottom);
    if (!anyFigure)
        showNoFigures(*drawn);

    // The old chart is deleted once the new one is in place, so a pointer taken earlier from
    // drawnChart() must not be kept across a redraw.
    QChart* previous = chartView->chart();
    chartView->setChart(drawn);
    // The view gave up its previous chart without deleting it.
    delete previous;
}

void TfrmStatistiche::showNoFigures(QChart& drawn)
{
    // Centred on the plot, in the scene, so a saved chart says it too.
    auto* note = new QGraphicsSimpleTextItem(m_context.traduci(QStringLiteral("[STAT_NESSUN_DATO]")), &drawn);
    // This mark is how noFiguresText() finds the note among the chart's child items.
    note->setData(0, QStringLiteral("noFigures"));
    QFont font = note->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    note->setFont(font);
    note->setBrush(drawn.titleBrush());
    // An item is placed by its origin, so half the note is taken off: on a plot centred at 300,
    // 200 a note of 80 by 20 goes to 260, 190.
    const auto centre = [note](const QRectF& plot) { note->setPos(plot.center() - note->boundingRect().center()); };
    // The plot area settles only when the chart is laid out and changes with the window, so the
    // note follows it. The chart is the note's parent item and the connection's context, so both
    // end with it.
    connect(&drawn, &QChart::plotAreaChanged, &drawn, centre);
    centre(drawn.plotArea());
}

// Looks for the marked item in the chart itself, so the answer matches the last redraw. The cast
// relies on the mark being set on this type of item only.
QString TfrmStatistiche::noFiguresText() const
{
    if (const QChart* drawn = drawnChart())
        for (const QGraphicsItem* item : drawn->childItems())
            if (item->data(0) == QStringLiteral("noFigures"))
                return static_cast<const QGraphicsSimpleTextItem*>(item)->text();
    return {};
}

void TfrmStatistiche::btnSalvaClick()
{
    const QString proposed = QDir(m_context.dataDir())
                                 .filePath(FileNames::savedCopyName(drawnChart()->title(), QStringLiteral("chart"))
                                           + QStringLiteral(".png"));
    const QString path = FileDialogs::current().saveFile(this, m_context.traduci(QStringLiteral("[STAT_SALVA_TITOLO]")),
                                                         proposed,
                                                         m_context.traduci(QStringLiteral("[STAT_FILTRO_FILE]")));
    if (!path.isEmpty())
        saveChart(path);
}

void TfrmStatistiche::saveChart(QString path) const
{
    // Compared in lower case, so "cellar.PDF" keeps its name and becomes a PDF, while "cellar.2"
    // turns into "cellar.2.png".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("pdf"))
        path += QStringLiteral(".png");
    // The file is made up in memory first: if drawing or encoding fails, nothing has been written
    // at `path`.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QGraphicsScene* scene = chartView->scene();
    const QRectF source = scene->sceneRect();
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Enocell"));
        writer.setTitle(drawnChart()->title());
        // Set before the painter starts, since a change made while painting would not apply to the
        // page already begun.
        writer.setPageOrientation(QPageLayout::Landscape);
        // Declared after the writer, the painter is destroyed first at the end of the block; that
        // completes the document before the buffer is closed and its bytes are written.
        QPainter painter(&writer);
        if (!painter.isActive())
            throw cannotCreateFile(path);
        // The whole chart on the page, its proportions kept; vector drawing.
        scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())), source,
                      Qt::KeepAspectRatio);
    } else {
        // Twice the scene's size for a sharper picture: a scene of 700 by 500 gives 1400 by 1000
        // pixels.
        QImage picture(source.size().toSize() * 2, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it needs a fill before anything is drawn on it.
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        scene->render(&painter, QRectF(picture.rect()), source);
        // Painting must be over before the picture is encoded.
        painter.end();
        if (!picture.save(&buffer, "PNG"))
            throw cannotCreateFile(path);
    }
    buffer.close();
    writeFileSafely(path, bytes);
}
