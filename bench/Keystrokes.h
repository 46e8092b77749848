#pragma once
#include "Measure.h"

#include <QString>
#include <functional>

class QLineEdit;

namespace bench {

// Types `text` key by key into the box and then takes it away again with
// Backspace; every key is timed including the events and repaint that follow
// it. `afterKey`, when given, runs after each timed key (untimed) with the text
// the box then holds.
void typeAndErase(QLineEdit* box, const QString& text, Figures& typing, Figures& erasing,
                  const std::function<void(const QString&)>& afterKey = {});

}
