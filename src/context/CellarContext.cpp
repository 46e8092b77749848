/*
 * Hooks the card table's events: a delete goes through confirmCardDelete first, and a stored card
 * is announced by cardStored.
 */
#include "context/CellarContext.h"

#include "core/Errors.h"

CellarContext::CellarContext()
{
    cards().onBeforeDelete = [this](db::Table& t) { confirmCardDelete(t); };
    cards().onAfterPost = [this](db::Table& t) { emit cardStored(t); };
}

CellarContext::~CellarContext() = default;

void CellarContext::confirmCardDelete(db::Table& cards)
{
    // Stock is tested before the question, so a card with any nonzero quantity is refused without
    // asking.
    if (cards.field(QStringLiteral("Quantita")).asFloat() != 0.0) {
        m_messageBox.warning(traduci(QStringLiteral("   [CANCELLAZIONE_RIF]   ")));
        throw Abort();
    }
    if (!m_messageBox.question(traduci(QStringLiteral("   [CONFERMA_CANCELLA]    "))))
        throw Abort();
}
