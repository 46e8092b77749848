#include "shell/Application.h"

#include "os/Errors.h"
#include "widgets/ErrorGuard.h"

EnocellApplication::EnocellApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool EnocellApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    guard::run([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
