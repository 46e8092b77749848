#pragma once
#include "data/Stocktake.h"
#include "widgets/FormPlacement.h"

#include <QDialog>
#include <QPointer>

class CellarContext;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class StocktakeModel;
class UserText;

// The stocktake window: the cards to count chosen (by group, type, region,
// producer, supplier and the beginning of their cellar position), a count
// sheet printed, the counts typed or scanned bottle by bottle, the
// differences reviewed and printed, then posted as corrections of the stock
// dated the count's day, or the count abandoned. A count in progress lives
// in the cellar: the window shows it again at its next opening.
class TfrmInventario : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInventario(CellarContext& context, QWidget* parent = nullptr);
    ~TfrmInventario() override;

    // The card window's lookup boxes, which the narrowing lists copy each
    // time the window is shown; without them the lists are empty.
    struct ListSources {
        QPointer<QComboBox> gruppo, tipologia, regione, produttore, fornitore;
    };
    void setListSources(const ListSources& sources) { m_listSources = sources; }

    QGroupBox* cardSelectionBox = nullptr;
    QComboBox* selGruppo = nullptr;
    QComboBox* selTipologia = nullptr;
    QComboBox* selRegione = nullptr;
    QComboBox* selProduttore = nullptr;
    QComboBox* selFornitore = nullptr;
    QLineEdit* editPosizione = nullptr;
    QCheckBox* chkAttesa = nullptr;
    QPushButton* btnInizia = nullptr;
    QLabel* lblConteggio = nullptr;
    QTableView* gridConteggio = nullptr;
    QLabel* lblScansione = nullptr;
    QLineEdit* editScansione = nullptr;
    QLabel* lblNonTrovati = nullptr;
    QLabel* lblRiepilogo = nullptr;
    QPushButton* btnFoglio = nullptr;
    QPushButton* btnDifferenze = nullptr;
    QPushButton* btnRegistra = nullptr;
    QPushButton* btnAbbandona = nullptr;
    QPushButton* btnChiudi = nullptr;
    FormPlacement windowPlacement{this, QStringLiteral("INVENTARIO")};

    StocktakeModel* model() const { return m_model; }

    void btnIniziaClick();
    void btnFoglioClick();
    void btnDifferenzeClick();
    void btnRegistraClick();
    void btnAbbandonaClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QGroupBox* buildCriteria();
    QWidget* buildButtons();
    void connectHandlers();
    QString tr(const QString& token) const;
    QString tr(const UserText& text) const;
    void refillLists();
    // The count in progress read again, the window laid out for it.
    void showCount();
    void updateSummary();
    void startCount();
    void countCode(const QString& code);
    // The count sheet or the differences, over the lines as they stand.
    void printLines(const QString& templateFile, bool differencesOnly);
    void postCount();
    void abandonCount();
    QString criteriaText() const;

    CellarContext& m_context;
    data::Stocktake m_stocktake;
    StocktakeModel* m_model = nullptr;
    ListSources m_listSources;
};
