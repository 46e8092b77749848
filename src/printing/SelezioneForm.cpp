#include "printing/SelezioneForm.h"

#include "widgets/DateEdit.h"

#include <QComboBox>
#include <QRadioButton>
#include <QStackedWidget>

TSelezioneForm::TSelezioneForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelezioneForm"));
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("ENOCELL"));
    auto* journal = new QWidget;
    journal->setObjectName(QStringLiteral("GIORNALE"));
    Notebook1->addWidget(cards);
    Notebook1->addWidget(journal);
    auto combo = [cards](const char* name) {
        auto* c = new QComboBox(cards);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        return c;
    };
    selGruppo = combo("selGruppo");
    selproduttore = combo("selproduttore");
    selfornitore = combo("selfornitore");
    seltipologia = combo("seltipologia");
    selOrder = combo("selOrder");
    incarta = new QRadioButton(cards);
    incarta->setObjectName(QStringLiteral("incarta"));
    noincarta = new QRadioButton(cards);
    noincarta->setObjectName(QStringLiteral("noincarta"));
    noincarta->setChecked(true);
    dadata = new DateEdit(journal);
    dadata->setObjectName(QStringLiteral("dadata"));
    adata = new DateEdit(journal);
    adata->setObjectName(QStringLiteral("adata"));
}
