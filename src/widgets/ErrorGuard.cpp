#include "widgets/ErrorGuard.h"

#include "os/Errors.h"
#include "widgets/MessageBox.h"
#include "widgets/ApplicationTitle.h"

#include <QApplication>
#include <exception>

namespace guard {

QString displayText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showError(const QString& message)
{
    MessageBox::current().show(MessageBox::Kind::Error, applicationTitle(), displayText(message),
                               QApplication::activeWindow());
}

void run(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Abort&) {
        // Cancelled after its own message.
    } catch (const AppError& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
    }
}

}
