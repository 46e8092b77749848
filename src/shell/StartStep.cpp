/*
 * Gives each start step its language-file token; a value outside the enumeration ends in a null
 * string.
 */
#include "shell/StartStep.h"

QString startStepToken(StartStep step)
{
    switch (step) {
    case StartStep::Checking: return QStringLiteral("[AVVIO_CONTROLLO]");
    case StartStep::BackingUp: return QStringLiteral("[AVVIO_COPIA]");
    case StartStep::Compacting: return QStringLiteral("[AVVIO_COMPATTAZIONE]");
    case StartStep::Opening: return QStringLiteral("[AVVIO_APERTURA]");
    }
    return {};
}
