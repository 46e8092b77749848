/*
 * Runs event handlers and turns the failures they throw into message boxes. run() catches the
 * exception, describe() finds its text in the installed language, and showError() completes the
 * punctuation and shows it over the active window. The translation is the only shared state, read
 * afresh for each message, so a change of language applies from the next failure on.
 */
#include "widgets/ErrorGuard.h"

#include "core/Errors.h"
#include "os/ApplicationTitle.h"
#include "os/MessageBox.h"

#include <QApplication>
#include <QtGlobal>
#include <exception>
#include <new>

namespace guard {
namespace {
UserText::Translate& installedTranslation()
{
    // Built on first use, so it is ready whatever the order in which other static objects are set
    // up.
    static UserText::Translate translate;
    return translate;
}
}

void setTranslation(UserText::Translate translate) { installedTranslation() = std::move(translate); }

const UserText::Translate& translation() { return installedTranslation(); }

QString displayText(const QString& message)
{
    // "File not found" gains a full stop; a text ending in ".", "!" or ")" stays as it is, since
    // none of these sorts after ".". An empty message stays empty.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showError(const UserText& message)
{
    MessageBox::current().show(MessageBox::Kind::Error, applicationTitle(), displayText(message.text(translation())),
                               QApplication::activeWindow());
}

QString describe(const std::exception& e)
{
    if (const auto* error = dynamic_cast<const AppError*>(&e))
        return error->message(translation());
    // What a library raised names its own types and internals; the user is
    // told what happened to the operation instead.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return UserText("[ERR_MEMORIA]", "There is not enough memory for this operation: it was not carried out")
            .text(translation());
    // The technical text goes to the log only.
    qWarning("Unexpected failure: %s", e.what());
    return UserText("[ERR_INTERNO]", "This operation could not be carried out because of an unexpected failure "
                                     "in the program; your data are as they were before it")
        .text(translation());
}

void run(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Abort&) {
        // Cancelled after its own message.
    } catch (const std::exception& e) {
        showError(describe(e));
    }
}

}
