/*
 * Edits the settings of a wine list: its sections with two names and their types, the currency,
 * the rounding and an address. Showing the dialog loads them into the working copy m_edited.
 * Section fields write to that copy at each change, while the price fields are read only on
 * confirming, which stores the whole copy. Lists and fields are refilled from the copy, and
 * m_showing marks those refills so that their change signals are not taken for the user's typing.
 */
#include "printing/CartaViniForm.h"

#include "context/CellarContext.h"
#include "data/WineList.h"
#include "localisation/WindowWalk.h"
#include "widgets/CommonCreation.h"
#include "widgets/ErrorGuard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The buddy link lets a mnemonic in the caption move the focus to the control, which must
// therefore exist before its label.
QLabel* labelFor(QWidget* buddy, const char* name, const char* caption, QWidget* parent)
{
    auto* label = new QLabel(QLatin1String(caption), parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    label->setWordWrap(true);
    return label;
}

// Hands back the same pointer with its own type, so that a widget is created, named and assigned
// in one expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}

TfrmCartaVini::TfrmCartaVini(CellarContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_context(context)
{
    setObjectName(QStringLiteral("frmCartaVini"));
    setWindowTitle(QStringLiteral("[CARTA_IMPOSTAZIONI]"));
    resize(640, 520);
    // The three builders fill the widget members, so they run before the layouts and
    // connectEdits(), which use those pointers.
    QWidget* list = buildSectionList();
    buildSectionGroup();
    buildPriceGroup();
    btnConferma = named(new QPushButton(QStringLiteral("[CONFERMA]"), this), "btnConferma");
    btnConferma->setDefault(true);
    btnAnnulla = named(new QPushButton(QStringLiteral("[ANNULLA]"), this), "btnAnnulla");
    connect(btnConferma, &QPushButton::clicked, this, guard::wrap([this] { confirm(); }));
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(list, 2);
    top->addWidget(sectionBox, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnConferma);
    buttons->addWidget(btnAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(pricesBox);
    layout->addLayout(buttons);
    connectEdits();

    commonCreationStep(this, "CartaVinifrm");
    // Runs once the widgets exist with bracketed keys as their captions. The combo box entries are
    // added afterwards and translated one by one.
    WindowWalk(this, m_context.translationTable())
        .caption()
        .groupBox("GroupBox1")
        .groupBox("GroupBox2")
        .components(WindowWalk::Labels | WindowWalk::BitButtons);
    // The item data is what confirm() reads back: false for before the amount, true for after.
    // readStored() picks the entry by index, 0 or 1, so the order of these two lines matters.
    cmbPosizioneValuta->addItem(m_context.traduci(QStringLiteral("[CARTA_VALUTA_PRIMA]")), false);
    cmbPosizioneValuta->addItem(m_context.traduci(QStringLiteral("[CARTA_VALUTA_DOPO]")), true);
    const QLocale locale(m_context.translationTable().valueOf(QStringLiteral("[CODICE_LINGUA]")).trimmed());
    // The text follows the language's number format, so 0.5 would read 0.50 or 0,50, while the
    // item data keeps the plain number. Zero is shown as a word.
    for (double rounding : data::WineListSettings::kRoundings)
        cmbArrotondamento->addItem(rounding == 0 ? m_context.traduci(QStringLiteral("[CARTA_NESSUNO]"))
                                                 : locale.toString(rounding, 'f', 2),
                                   rounding);
}

// Returns the container because no member keeps it; the constructor needs it for the layout.
QWidget* TfrmCartaVini::buildSectionList()
{
    auto* box = new QWidget(this);
    lstSezioni = named(new QListWidget(box), "lstSezioni");
    btnSezioneNuova = named(new QPushButton(QStringLiteral("[CARTA_NUOVA_SEZIONE]"), box), "btnSezioneNuova");
    btnSezioneElimina = named(new QPushButton(QStringLiteral("[CARTA_ELIMINA_SEZIONE]"), box), "btnSezioneElimina");
    btnSezioneSu = named(new QPushButton(QStringLiteral("[CARTA_SU]"), box), "btnSezioneSu");
    btnSezioneGiu = named(new QPushButton(QStringLiteral("[CARTA_GIU]"), box), "btnSezioneGiu");
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(labelFor(lstSezioni, "Label1", "[CARTA_SEZIONI]", box), 0, 0, 1, 2);
    grid->addWidget(lstSezioni, 1, 0, 1, 2);
    grid->addWidget(btnSezioneNuova, 2, 0);
    grid->addWidget(btnSezioneElimina, 2, 1);
    grid->addWidget(btnSezioneSu, 3, 0);
    grid->addWidget(btnSezioneGiu, 3, 1);
    connect(btnSezioneNuova, &QPushButton::clicked, this, guard::wrap([this] { addSection(); }));
    connect(btnSezioneElimina, &QPushButton::clicked, this, guard::wrap([this] { removeSection(); }));
    connect(btnSezioneSu, &QPushButton::clicked, this, guard::wrap([this] { moveSection(-1); }));
    connect(btnSezioneGiu, &QPushButton::clicked, this, guard::wrap([this] { moveSection(+1); }));
    return box;
}

void TfrmCartaVini::buildSectionGroup()
{
    sectionBox = named(new QGroupBox(QStringLiteral(" [CARTA_SEZIONE] "), this), "GroupBox1");
    EditNomeIt = named(new QLineEdit(sectionBox), "EditNomeIt");
    EditNomeIt->setMaxLength(data::WineListSettings::kNameWidth);
    EditNomeEn = named(new QLineEdit(sectionBox), "EditNomeEn");
    EditNomeEn->setMaxLength(data::WineListSettings::kNameWidth);
    memoTipologie = named(new QPlainTextEdit(sectionBox), "memoTipologie");
    // Tab moves on to the next control instead of entering a tab character into the list of types.
    memoTipologie->setTabChangesFocus(true);
    lstSenzaSezione = named(new QListWidget(sectionBox), "lstSenzaSezione");
    btnAggiungiTipologia = named(new QPushButton(QStringLiteral("[CARTA_AGGIUNGI_TIPOLOGIA]"), sectionBox),
                                 "btnAggiungiTipologia");
    auto* layout = new QVBoxLayout(sectionBox);
    layout->addWidget(labelFor(EditNomeIt, "Label2", "[CARTA_NOME_IT]", sectionBox));
    layout->addWidget(EditNomeIt);
    layout->addWidget(labelFor(EditNomeEn, "Label3", "[CARTA_NOME_EN]", sectionBox));
    layout->addWidget(EditNomeEn);
    layout->addWidget(labelFor(memoTipologie, "Label4", "[CARTA_TIPOLOGIE]", sectionBox));
    layout->addWidget(memoTipologie, 3);
    layout->addWidget(labelFor(lstSenzaSezione, "Label5", "[CARTA_SENZA_SEZIONE]", sectionBox));
    layout->addWidget(lstSenzaSezione, 1);
    layout->addWidget(btnAggiungiTipologia, 0, Qt::AlignRight);
    connect(btnAggiungiTipologia, &QPushButton::clicked, this, guard::wrap([this] { addChosenType(); }));
    // Activating an entry, by double click or Enter depending on the platform, does the same as
    // the button.
    connect(lstSenzaSezione, &QListWidget::itemActivated, this, guard::wrap([this] { addChosenType(); }));
}

// These fields have no change handlers: their values stay in the widgets until confirm() collects
// them.
void TfrmCartaVini::buildPriceGroup()
{
    pricesBox = named(new QGroupBox(QStringLiteral(" [CARTA_PREZZI] "), this), "GroupBox2");
    EditValuta = named(new QLineEdit(pricesBox), "EditValuta");
    EditValuta->setMaxLength(data::WineListSettings::kCurrencyWidth);
    cmbPosizioneValuta = named(new QComboBox(pricesBox), "cmbPosizioneValuta");
    cmbArrotondamento = named(new QComboBox(pricesBox), "cmbArrotondamento");
    EditIndirizzo = named(new QLineEdit(pricesBox), "EditIndirizzo");
    EditIndirizzo->setMaxLength(data::WineListSettings::kAddressWidth);
    auto* grid = new QGridLayout(pricesBox);
    grid->addWidget(labelFor(EditValuta, "Label6", "[CARTA_VALUTA]", pricesBox), 0, 0);
    grid->addWidget(EditValuta, 1, 0);
    grid->addWidget(labelFor(cmbPosizioneValuta, "Label7", "[CARTA_POSIZIONE_VALUTA]", pricesBox), 0, 1);
    grid->addWidget(cmbPosizioneValuta, 1, 1);
    grid->addWidget(labelFor(cmbArrotondamento, "Label8", "[CARTA_ARROTONDAMENTO]", pricesBox), 0, 2);
    grid->addWidget(cmbArrotondamento, 1, 2);
    grid->addWidget(labelFor(EditIndirizzo, "Label9", "[CARTA_INDIRIZZO]", pricesBox), 0, 3);
    grid->addWidget(EditIndirizzo, 1, 3);
}

// textChanged also fires when the program sets a text, so both handlers test m_showing before they
// act.
void TfrmCartaVini::connectEdits()
{
    connect(lstSezioni, &QListWidget::currentRowChanged, this, [this] { showChosenSection(); });
    for (QLineEdit* edit : {EditNomeIt, EditNomeEn})
        connect(edit, &QLineEdit::textChanged, this, [this] { takeSectionEdits(); });
    connect(memoTipologie, &QPlainTextEdit::textChanged, this, [this] { takeSectionEdits(); });
}

void TfrmCartaVini::showEvent(QShowEvent* e)
{
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Loading again then would throw away edits in progress; a show by the program does load
    // again, which drops what an earlier cancelled showing left behind.
    if (!e->spontaneous())
        guard::run([this] { readStored(); });
    QDialog::showEvent(e);
}

void TfrmCartaVini::readStored()
{
    m_edited = data::loadWineListSettings(m_context.database());
    m_typesInUse = data::cardTypesInUse(m_context.database());
    EditValuta->setText(m_edited.currency);
    cmbPosizioneValuta->setCurrentIndex(m_edited.currencyAfter ? 1 : 0);
    const int rounding = cmbArrotondamento->findData(m_edited.rounding);
    // A stored rounding that matches no entry selects the first one, and confirming then stores
    // that entry's value.
    cmbArrotondamento->setCurrentIndex(rounding < 0 ? 0 : rounding);
    EditIndirizzo->setText(m_edited.address);
    // Comes after m_typesInUse is loaded, since showing a section also rebuilds the list of types
    // without one.
    showSections(0);
    lstSezioni->setFocus();
}

// Rebuilds the list of titles from m_edited and selects the given row, pulled into range. The flag
// keeps row changes during the refill from showing a section out of a half-built list.
void TfrmCartaVini::showSections(int current)
{
    m_showing = true;
    const QString language = m_context.translationTable().valueOf(QStringLiteral("[CODICE_LINGUA]")).trimmed();
    lstSezioni->clear();
    for (const data::WineListSection& section : std::as_const(m_edited.sections)) {
        const QString title = section.name(language);
        lstSezioni->addItem(title.trimmed().isEmpty() ? m_context.traduci(QStringLiteral("[CARTA_SENZA_TITOLO]"))
                                                      : title);
    }
    m_showing = false;
    // With two sections left, a request for row 2 selects row 1; with none, the bounds are both -1
    // and nothing is selected.
    lstSezioni->setCurrentRow(qBound(-1, current, int(m_edited.sections.size()) - 1));
    // Called directly because an unchanged row sends no signal: with an empty list the row stays
    // at -1, yet the fields must still be cleared and disabled.
    showChosenSection();
}

void TfrmCartaVini::showChosenSection()
{
    if (m_showing)
        return;
    const int row = lstSezioni->currentRow();
    const bool chosen = row >= 0 && row < m_edited.sections.size();
    // Without the flag, setting the first name would run takeSectionEdits(), which would write the
    // previous section's other name and types into the newly chosen one.
    m_showing = true;
    EditNomeIt->setText(chosen ? m_edited.sections.at(row).nameItalian : QString());
    EditNomeEn->setText(chosen ? m_edited.sections.at(row).nameEnglish : QString());
    memoTipologie->setPlainText(chosen ? m_edited.sections.at(row).types.join(QLatin1Char('\n')) : QString());
    m_showing = false;
    sectionBox->setEnabled(chosen);
    btnSezioneElimina->setEnabled(chosen);
    // Up is off on the first row and down on the last, so with a single section both are off.
    btnSezioneSu->setEnabled(chosen && row > 0);
    btnSezioneGiu->setEnabled(chosen && row + 1 < m_edited.sections.size());
    refreshUngathered();
}

// Rebuilds the chosen section from its three fields after any change to one of them. It does
// nothing during a refill or when no section is chosen.
void TfrmCartaVini::takeSectionEdits()
{
    const int row = lstSezioni->currentRow();
    if (m_showing || row < 0 || row >= m_edited.sections.size())
        return;
    data::WineListSection& section = m_edited.sections[row];
    section.nameItalian = EditNomeIt->text();
    section.nameEnglish = EditNomeEn->text();
    section.types.clear();
    // Each line is one type, trimmed, and blank lines are dropped: "Barolo", an empty line and "
    // Chianti " give two types. The memo itself is not rewritten, so the cursor stays put while
    // typing.
    for (const QString& line : memoTipologie->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            section.types << line.trimmed();
    const QString language = m_context.translationTable().valueOf(QStringLiteral("[CODICE_LINGUA]")).trimmed();
    const QString title = section.name(language);
    // Only this title is changed in place; going through showSections() would refill the fields
    // under the user's cursor.
    if (QListWidgetItem* item = lstSezioni->item(row))
        item->setText(title.trimmed().isEmpty() ? m_context.traduci(QStringLiteral("[CARTA_SENZA_TITOLO]")) : title);
    refreshUngathered();
}

// Lists the types in use for which sectionOf() finds no section. It runs after each edit and each
// change of section, so a type deleted from the memo can reappear here at once.
void TfrmCartaVini::refreshUngathered()
{
    lstSenzaSezione->clear();
    for (const QString& type : std::as_const(m_typesInUse))
        if (m_edited.sectionOf(type) < 0)
            lstSenzaSezione->addItem(type);
    btnAggiungiTipologia->setEnabled(lstSenzaSezione->count() > 0 && lstSezioni->currentRow() >= 0);
}

void TfrmCartaVini::addSection()
{
    // The new section is empty, so the list shows it as untitled until a name is typed.
    m_edited.sections.append(data::WineListSection{});
    showSections(int(m_edited.sections.size()) - 1);
    EditNomeIt->setFocus();
}

void TfrmCartaVini::removeSection()
{
    const int row = lstSezioni->currentRow();
    if (row < 0 || row >= m_edited.sections.size())
        return;
    m_edited.sections.removeAt(row);
    // The same row now holds the section that followed. Removing row 1 of three shows the former
    // row 2; removing row 2 makes showSections() fall back to row 1.
    showSections(row);
}

void TfrmCartaVini::moveSection(int by)
{
    // by is -1 for up and +1 for down. The selection moves along with the section, so repeated
    // clicks carry it further.
    const int row = lstSezioni->currentRow(), to = row + by;
    if (row < 0 || to < 0 || to >= m_edited.sections.size())
        return;
    m_edited.sections.swapItemsAt(row, to);
    showSections(to);
}

void TfrmCartaVini::addChosenType()
{
    QListWidgetItem* item = lstSenzaSezione->currentItem();
    // Refilling the list leaves no current entry, so the first type is taken; repeated clicks then
    // add the types one after another.
    if (!item && lstSenzaSezione->count() > 0)
        item = lstSenzaSezione->item(0);
    if (!item || lstSezioni->currentRow() < 0)
        return;
    QString text = memoTipologie->toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    // Setting the text triggers takeSectionEdits(), which stores the type in the section and
    // rebuilds the list that item belongs to, so item must not be used after this line. "Barolo"
    // in the memo plus "Chianti" gives two lines.
    memoTipologie->setPlainText(text + item->text());
}

// Section edits are already in m_edited, so just the price fields are collected here.
void TfrmCartaVini::confirm()
{
    m_edited.currency = EditValuta->text().trimmed();
    m_edited.currencyAfter = cmbPosizioneValuta->currentData().toBool();
    m_edited.rounding = cmbArrotondamento->currentData().toDouble();
    m_edited.address = EditIndirizzo->text().trimmed();
    // Storing comes before closing: if it throws, the dialog is not accepted and the stored
    // callback does not run.
    data::storeWineListSettings(m_context.database(), m_edited);
    accept();
    if (stored)
        stored();
}
