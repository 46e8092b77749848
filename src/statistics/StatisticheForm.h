#pragma once
#include "widgets/FormPlacement.h"

#include <QDialog>

class CellarContext;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QPushButton;

namespace data {
struct ChartFigures;
struct CardSelection;
}

// The statistics window: one chart of the cellar at a time, over the cards
// chosen by the same criteria as the card printouts (and by region), saved as
// a PNG picture or a PDF page. The figures come from the data layer; this
// window only draws them.
class TfrmStatistiche : public QDialog {
    Q_OBJECT
public:
    enum class Chart { StockValueByGroup, BottlesByRegion, BottlesByType, MovementsPerMonth, ValueOverTime, WinesDue };

    explicit TfrmStatistiche(CellarContext& context, QWidget* parent = nullptr);

    QComboBox* selGrafico = nullptr; // which chart, in the order of Chart
    QComboBox* selGruppo = nullptr;
    QComboBox* seltipologia = nullptr;
    QComboBox* selregione = nullptr;
    QComboBox* selproduttore = nullptr;
    QComboBox* selfornitore = nullptr;
    QCheckBox* incarta = nullptr;
    QChartView* chartView = nullptr;
    QPushButton* btnSalva = nullptr;
    QPushButton* btnChiudi = nullptr;

    // The chart drawn now, with its figures.
    Chart chart() const;
    QChart* drawnChart() const;
    // What the chart says in place of figures when it has none, or "".
    QString noFiguresText() const;

    void btnSalvaClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildCriteria();
    void buildButtons();
    void refillLists();
    data::CardSelection selection() const;
    data::ChartFigures figures(Chart chart) const;
    // Reads the figures of the chosen chart and draws them.
    void redraw();
    void showNoFigures(QChart& drawn);
    // Writes the chart as a picture (".png") or a one-page PDF (".pdf") at
    // `path`; a name without either ending gets ".png".
    void saveChart(QString path) const;

    CellarContext& m_context;
    FormPlacement m_placement{this, QStringLiteral("STATISTICHE")};
};
