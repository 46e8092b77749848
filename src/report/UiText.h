#pragma once
#include <QString>
#include <functional>

namespace report {

// A caption of the engine's own windows: the token through the program's
// translation, or the English text when the token has no value.
inline QString uiText(const std::function<QString(const QString&)>& translate, const char* token, const char* english)
{
    const QString key = QLatin1String(token);
    if (translate) {
        const QString value = translate(key);
        if (!value.isEmpty() && value != key)
            return value;
    }
    return QString::fromUtf8(english);
}

}
