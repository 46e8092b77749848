#include "movements/InOutForm.h"

#include <QLineEdit>

TfrmInOut::TfrmInOut(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInOut"));
    ckdescrizione = new QLineEdit(this);
    ckdescrizione->setObjectName(QStringLiteral("ckdescrizione"));
}
