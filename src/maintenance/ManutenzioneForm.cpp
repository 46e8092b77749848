#include "maintenance/ManutenzioneForm.h"

TManutenzioneForm::TManutenzioneForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ManutenzioneForm"));
}
