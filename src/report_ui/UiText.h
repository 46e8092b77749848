#pragma once
#include "core/UserText.h"

#include <QString>
#include <functional>

namespace report {

// A caption of the engine's own windows: the token through the program's
// translation, or the English text when the token has no value.
inline QString uiText(const std::function<QString(const QString&)>& translate, const char* token, const char* english)
{
    return UserText(token, english).text(translate);
}

}
