#pragma once
#include <cstddef>

namespace report {

// The next of `steps` (ascending percentages) above `current` for a positive
// `direction`, below it otherwise; the last or first step when there is none.
// A step within one percent of `current` counts as the current one.
template <std::size_t N>
int nextZoomStep(const int (&steps)[N], double current, int direction)
{
    if (direction > 0) {
        for (int percent : steps)
            if (percent > current + 1)
                return percent;
        return steps[N - 1];
    }
    int chosen = steps[0];
    for (int percent : steps)
        if (percent < current - 1)
            chosen = percent;
    return chosen;
}

}
