#include "info/SplashForm.h"

TSplashForm::TSplashForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SplashForm"));
}
