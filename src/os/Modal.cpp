/*
 * Runs dialogs modally, or drives them by script without blocking.
 */
#include "os/Modal.h"

#include <QCoreApplication>
#include <QDialog>

namespace {
Modal realModal;
Modal* installed = nullptr;
}

int Modal::exec(QDialog& dialog) { return dialog.exec(); }

Modal& Modal::current() { return installed ? *installed : realModal; }

void Modal::install(Modal* modal) { installed = modal; }

int ScriptedModal::exec(QDialog& dialog)
{
    shown.append(&dialog);
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    QCoreApplication::processEvents();
    if (!scripts.isEmpty())
        scripts.takeFirst()(dialog);
    // A dialog its script left open is closed with the result it holds: Rejected, set above,
    // unless the script changed it.
    if (dialog.isVisible())
        dialog.done(dialog.result());
    QCoreApplication::processEvents();
    return dialog.result();
}
