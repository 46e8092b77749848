#include "cards/EnocellForm.h"

#include <QComboBox>
#include <QLineEdit>

TfrmEnocell::TfrmEnocell(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEnocell"));
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        return c;
    };
    ricerca = new QLineEdit(this);
    ricerca->setObjectName(QStringLiteral("ricerca"));
    EDITGruppo = combo("EDITGruppo");
    EditZona = combo("EditZona");
    EDITProduttore = combo("EDITProduttore");
    EditFORNITORE = combo("EditFORNITORE");
    EditTipologia = combo("EditTipologia");
    EditCapacita = combo("EditCapacita");
    EditRegione = combo("EditRegione");
}
