#pragma once
#include <QString>
#include <functional>

class QWidget;

// The one guard at the event boundary: every handler runs through it. A failure
// is shown in the general error display (the message with a full stop added
// when its last character sorts after ".", the application title as caption);
// the silent abort shows nothing. Either way the handler is abandoned and the
// program carries on.
namespace guard {

void run(const std::function<void()>& handler);

// Wraps a handler for connect(): connect(b, &QPushButton::clicked, guard::wrap([this] { ... }));
template <class F>
auto wrap(F f)
{
    return [f](auto&&...) { run(f); };
}

// The text the general error display shows for a failure message.
QString displayText(const QString& message);

// Shows a failure the way the guard does (for failures caught elsewhere).
void showError(const QString& message);

}
