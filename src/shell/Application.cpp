#include "shell/Application.h"

#include "widgets/ErrorGuard.h"

EnocellApplication::EnocellApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool EnocellApplication::notify(QObject* receiver, QEvent* event)
{
    // Two captured pointers stay within std::function's own storage: no
    // allocation for the guarded call, which every event of the program makes.
    struct Delivery {
        QObject* receiver;
        QEvent* event;
        bool handled;
    } delivery{receiver, event, false};
    guard::run([this, d = &delivery] { d->handled = QApplication::notify(d->receiver, d->event); });
    return delivery.handled;
}
