#pragma once
#include <functional>
#include <vector>

// Timing of the benchmarks: wall-clock time beside the processor time of the
// calling (user-interface) thread, in milliseconds, and the spread of many
// runs of the same piece of work.
namespace bench {

struct Cost {
    double wall = 0;
    double cpu = 0;
};

Cost measured(const std::function<void()>& work);
double timed(const std::function<void()>& work);

struct Figures {
    std::vector<double> ms;  // wall clock
    std::vector<double> cpu; // processor time of the calling thread

    void add(const Cost& c);
    void add(double wallMs) { add(Cost{wallMs, 0}); }
    void append(const Figures& other);
    bool empty() const { return ms.empty(); }
    size_t size() const { return ms.size(); }
    // The value at `fraction` of the sorted wall-clock times (0.5 the median, 1 the largest).
    double at(double fraction) const { return at(ms, fraction); }
    double median() const { return at(0.5); }
    double max() const { return at(1.0); }
    static double at(const std::vector<double>& values, double fraction);
    // One line: count, median, p90 and max, and the processor time.
    void print(const char* what) const;
};

// Runs `work` `runs` times after one untimed run that warms the caches.
Figures repeated(int runs, const std::function<void()>& work);

}

namespace bench {

struct InTurn {
    Figures program;
    Figures bare;
};

// Runs the program's work and the baseline in turn, `runs` times each, after
// one untimed run of each; `untimed` (when given) runs after each run of the
// program, outside the timing.
InTurn inTurn(int runs, const std::function<void()>& program, const std::function<void()>& bare,
              const std::function<void()>& untimed = {});

}
