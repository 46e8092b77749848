// The card rules and record filters of the main window's tables.
#include "shell/MainForm.h"

#include "cards/EnocellForm.h"
#include "shell/Program.h"

#include <QComboBox>

void TMainForm::SchedeNewRecord(db::Table&) {}

void TMainForm::SchedeCalcFields(db::Table&) {}

void TMainForm::SchedeBeforeDelete(db::Table&) {}

void TMainForm::SchedeAfterPost(db::Table&) {}

bool TMainForm::SchedeFilterRecord(db::Table&) { return true; }

bool TMainForm::giornaleFilterRecord(db::Table&) { return true; }

void TMainForm::popola_lista(const QString&, const QString&, QComboBox*) {}

void TMainForm::FormActivate() {}
