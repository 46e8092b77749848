/*
 * Builds the print-selection window, one page for cards and one for the journal, and gives back
 * what its fields hold. The constructor lays the window out, runs the common creation step and
 * only then records the height and button positions that setLabelPlaces() starts from. A caller
 * sets the page and the label places before showing the window; showing it refills the four
 * narrowing lists. The reading methods ask the widgets directly, so they answer also after the
 * window has closed.
 */
#include "printing/SelezioneForm.h"

#include "context/CellarContext.h"
#include "localisation/WindowWalk.h"
#include "widgets/CommonCreation.h"
#include "widgets/DateEdit.h"
#include "widgets/FormPlacement.h"
#include "widgets/ListEntries.h"
#include "widgets/TypedText.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

namespace {

QLabel* label(QWidget* page, const char* name, const char* text, int y, QWidget* buddy)
{
    auto* l = new QLabel(QLatin1String(text), page);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(8, y, 84, 21);
    l->setBuddy(buddy);
    return l;
}

QComboBox* list(QWidget* page, const char* name, int y)
{
    auto* c = new QComboBox(page);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // A typed text is a criterion, not a new entry of the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    keepTypedText(*c);
    c->setGeometry(96, y, 165, 21);
    return c;
}

}

TSelezioneForm::TSelezioneForm(CellarContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("SelezioneForm"));
    setWindowTitle(QStringLiteral("[SELEZIONE]"));
    // A fixed dialog without a close box: it closes through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(277, 243);

    reportPages = new QStackedWidget(this);
    reportPages->setObjectName(QStringLiteral("Notebook1"));
    reportPages->setGeometry(4, 4, 269, 173);
    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("ENOCELL"));
    auto* journal = new QWidget;
    journal->setObjectName(QStringLiteral("GIORNALE"));
    reportPages->addWidget(cards);
    reportPages->addWidget(journal);
    buildCardPage(cards);
    buildJournalPage(journal);

    confirmButton = new QPushButton(QStringLiteral("[CONFERMA]"), this);
    confirmButton->setObjectName(QStringLiteral("BitBtn1"));
    confirmButton->setGeometry(94, 183, 89, 25);
    confirmButton->setDefault(true);
    connect(confirmButton, &QPushButton::clicked, this, &QDialog::accept);
    cancelButton = new QPushButton(QStringLiteral("[ANNULLA]"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    cancelButton->setGeometry(94, 212, 89, 25);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects too

    selPrimaEtichetta = new QSpinBox(this);
    selPrimaEtichetta->setObjectName(QStringLiteral("selPrimaEtichetta"));
    selPrimaEtichetta->setGeometry(186, 181, 79, 21);
    firstLabelCaption = new QLabel(QStringLiteral("[PRIMA_ETICHETTA]"), this);
    firstLabelCaption->setObjectName(QStringLiteral("Label8"));
    firstLabelCaption->setGeometry(12, 181, 170, 21);
    firstLabelCaption->setBuddy(selPrimaEtichetta);

    setTabOrder();
    commonCreationStep(this, "select");
    // Scaled to the screen by now: the row of the first label moves the
    // buttons down by its own height when it shows.
    m_baseHeight = height();
    m_buttonTops = {confirmButton->y(), cancelButton->y()};
    // Hides the first label's row; it works from the height and button positions stored just
    // above, so it cannot come earlier.
    setLabelPlaces(0);
    // The bracketed captions set so far are tokens; the walk comes last so that it finds the
    // finished widgets.
    WindowWalk(this, m_context.translationTable())
        .caption()
        .components(WindowWalk::Labels | WindowWalk::RadioButtons | WindowWalk::BitButtons);
}

TSelezioneForm::~TSelezioneForm() = default;

void TSelezioneForm::buildCardPage(QWidget* page)
{
    // The lists come before their captions, because each caption needs its list as buddy.
    selGruppo = list(page, "selGruppo", 4);
    selproduttore = list(page, "selproduttore", 29);
    selfornitore = list(page, "selfornitore", 54);
    seltipologia = list(page, "seltipologia", 79);
    label(page, "Label1", "[GRUPPO]", 4, selGruppo);
    label(page, "Label2", "[PRODUTTORE]", 29, selproduttore);
    label(page, "Label3", "[FORNITORE]", 54, selfornitore);
    label(page, "Label4", "[TIPOLOGIA]", 79, seltipologia);

    incarta = new QRadioButton(QStringLiteral("[SOLO_CARTA]"), page);
    incarta->setObjectName(QStringLiteral("incarta"));
    incarta->setGeometry(8, 103, 126, 20);
    noincarta = new QRadioButton(QStringLiteral("[TUTTI]"), page);
    noincarta->setObjectName(QStringLiteral("noincarta"));
    noincarta->setGeometry(138, 103, 126, 20);
    // Both radio buttons have the page as parent, so Qt keeps them exclusive: checking one clears
    // the other, and cardSelection() needs to read only incarta.
    noincarta->setChecked(true);

    // The sort orders' names are the longest texts of the window: their box
    // takes the page's whole width, its caption above it.
    selOrder = list(page, "selOrder", 146);
    selOrder->setGeometry(8, 146, 253, 21);
    // As designed; every print run replaces them before the window shows.
    selOrder->addItems({QStringLiteral("Descrizione"), QStringLiteral("Gruppo"), QStringLiteral("Zona"),
                        QStringLiteral("Regione"), QStringLiteral("Produttore"), QStringLiteral("Collocazione"),
                        QStringLiteral("Carta vini")});
    label(page, "Label7", "[ORDINE]", 127, selOrder)->setGeometry(8, 127, 253, 17);
}

void TSelezioneForm::buildJournalPage(QWidget* page)
{
    dadata = new DateEdit(page);
    dadata->setObjectName(QStringLiteral("dadata"));
    dadata->setGeometry(96, 40, 120, 21);
    adata = new DateEdit(page);
    adata->setObjectName(QStringLiteral("adata"));
    adata->setGeometry(96, 76, 120, 21);
    label(page, "Label5", "[DA_DATA]", 40, dadata);
    label(page, "Label6", "[A_DATA]", 76, adata);
}

// Positions are worked out from the stored base values, not the current ones, so repeated calls do
// not add up. With a caption 21 high, extra is 21 + 7 = 28: buttons stored at 183 and 212 go to
// 211 and 240, and a height of 243 becomes 271. With 0 places extra is 0 and the window returns to
// its base size.
void TSelezioneForm::setLabelPlaces(int places)
{
    // The row of the first label above the buttons, the window taller by it.
    const int extra = places > 0 ? firstLabelCaption->height() + firstLabelCaption->height() / 3 : 0;
    firstLabelCaption->setHidden(places == 0);
    selPrimaEtichetta->setHidden(places == 0);
    // With 0 places the range is 1 to 1, so it stays valid while hidden; the value goes back to 1
    // so that an earlier choice does not carry over to this sheet.
    selPrimaEtichetta->setRange(1, std::max(1, places));
    selPrimaEtichetta->setValue(1);
    confirmButton->move(confirmButton->x(), m_buttonTops.first + extra);
    cancelButton->move(cancelButton->x(), m_buttonTops.second + extra);
    setFixedSize(width(), m_baseHeight + extra);
}

// isHidden() reports only an explicit hide, so the chosen place can still be read once the dialog
// itself has closed; isVisible() would be false by then.
int TSelezioneForm::firstLabel() const { return selPrimaEtichetta->isHidden() ? 1 : selPrimaEtichetta->value(); }

void TSelezioneForm::setTabOrder()
{
    // The two buttons first, then the page: its radio buttons, the sort box and
    // the four lists, or its two dates; the first label last.
    const QList<QWidget*> chain{confirmButton, cancelButton, incarta,      noincarta, selOrder, selGruppo,
                                selproduttore, selfornitore, seltipologia, dadata,    adata,    selPrimaEtichetta};
    // The class's own setTabOrder() hides the static one of QWidget, hence the qualified name.
    // Each pass links one neighbouring pair: 12 widgets make 11 links.
    for (int i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i), chain.at(i + 1));
}

void TSelezioneForm::setActivePage(const QString& name)
{
    // Searching direct children only keeps a field inside a page from being taken for a page; an
    // unknown name leaves the current page shown.
    if (auto* page = reportPages->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
        reportPages->setCurrentWidget(page);
}

QString TSelezioneForm::activePage() const
{
    return reportPages->currentWidget() ? reportPages->currentWidget()->objectName() : QString();
}

void TSelezioneForm::showEvent(QShowEvent* event)
{
    refillLists();
    centreOnScreen(this);
    QDialog::showEvent(event);
}

void TSelezioneForm::refillLists()
{
    // The sources are QPointers, which turn null when their box is destroyed, so no pointer to a
    // deleted box is passed on. selOrder is left out because the print run fills it.
    copyListEntries(m_listSources.gruppo, selGruppo);
    copyListEntries(m_listSources.produttore, selproduttore);
    copyListEntries(m_listSources.fornitore, selfornitore);
    copyListEntries(m_listSources.tipologia, seltipologia);
}

data::CardSelection TSelezioneForm::cardSelection() const
{
    // The texts count, not the list positions, so something typed that is in no list is passed on
    // as well. The window has no field for regione, which stays empty.
    return {.gruppo = selGruppo->currentText(),
            .fornitore = selfornitore->currentText(),
            .produttore = selproduttore->currentText(),
            .tipologia = seltipologia->currentText(),
            .onlyWineList = incarta->isChecked(),
            .regione = {}};
}

data::DateRange TSelezioneForm::journalDays() const { return {dadata->days(), adata->days()}; }
