/*
 * Appends the keys' native text in parentheses, unless the hint already holds exactly that or the
 * text is empty.
 */
#include "os/ShortcutText.h"

QString hintWithShortcut(const QString& hint, const QKeySequence& keys)
{
    const QString written = keys.toString(QKeySequence::NativeText);
    if (written.isEmpty() || hint.contains(QLatin1Char('(') + written + QLatin1Char(')')))
        return hint;
    return hint + QStringLiteral(" (") + written + QLatin1Char(')');
}
