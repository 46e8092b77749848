#pragma once
#include "core/UserText.h"

#include <QString>
#include <functional>

class QWidget;

// The one guard at the event boundary: every handler runs through it. A failure
// is shown in the general error display, in the language in use (the message
// with a full stop added when its last character sorts after ".", the
// application title as caption); the silent abort shows nothing. Either way
// the handler is abandoned and the program carries on.
namespace guard {

void run(const std::function<void()>& handler);

// Wraps a handler for connect(): connect(b, &QPushButton::clicked, guard::wrap([this] { ... }));
template <class F>
auto wrap(F f)
{
    return [f](auto&&...) { run(f); };
}

// The translation that failures are shown through; the program installs its
// own once its language is known (none: English).
void setTranslation(UserText::Translate translate);
const UserText::Translate& translation();

// The text the general error display shows for a failure message.
QString displayText(const QString& message);

// Shows a failure the way the guard does (for failures caught elsewhere).
void showError(const UserText& message);

// The message of any failure in the language in use: an AppError's own, a
// generic one for anything else (never a type name of the program's code).
QString describe(const std::exception& e);

}
