#pragma once
#include <QApplication>

// The application object. Every handler already runs through the error
// guard; this is the net below it: a failure that escapes an event handler
// anyway is shown in the general error display instead of ending the program
// through the event loop, which Qt does not survive.
class EnocellApplication : public QApplication {
public:
    EnocellApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
