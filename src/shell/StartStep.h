#pragma once
#include <QString>
#include <functional>

// The steps of the start that a person may wait for, reported as they begin
// so the splash can say what the program is doing.
enum class StartStep { Checking, BackingUp, Compacting, Opening };

using StartStepReport = std::function<void(StartStep)>;

// The token of a step's text in the language files.
QString startStepToken(StartStep step);
