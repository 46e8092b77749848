#include "context/CellarContext.h"

#include "core/Errors.h"

CellarContext::CellarContext()
{
    Schede.onBeforeDelete = [this](db::Table& t) { confirmCardDelete(t); };
    Schede.onAfterPost = [this](db::Table& t) { emit cardStored(t); };
}

CellarContext::~CellarContext() = default;

void CellarContext::confirmCardDelete(db::Table& cards)
{
    if (cards.field(QStringLiteral("Quantita")).asFloat() != 0.0) {
        Mymsg.warning(traduci(QStringLiteral("   [CANCELLAZIONE_RIF]   ")));
        throw Abort();
    }
    if (!Mymsg.question(traduci(QStringLiteral("   [CONFERMA_CANCELLA]    "))))
        throw Abort();
}
