/*
 * Times a piece of work by wall clock and by the calling thread's processor time at once, so that
 * a gap between the two shows waiting or work on other threads. Each run gives one Cost; Figures
 * gathers them in two parallel vectors and reads medians and percentiles from sorted copies. Both
 * repeating runners leave their first run out of the figures.
 */
#include "Measure.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace bench {
namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}

Cost measured(const std::function<void()>& work)
{
    QElapsedTimer t;
    const double cpu = threadCpuMs();
    t.start();
    work();
    return {double(t.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
}

double timed(const std::function<void()>& work) { return measured(work).wall; }

void Figures::add(const Cost& c)
{
    ms.push_back(c.wall);
    cpu.push_back(c.cpu);
}

void Figures::append(const Figures& other)
{
    ms.insert(ms.end(), other.ms.begin(), other.ms.end());
    cpu.insert(cpu.end(), other.cpu.begin(), other.cpu.end());
}

// Takes the value at index fraction × count, without averaging, held to the last index: of ten
// values, 0.5 gives index 5, the sixth smallest, and 1.0 gives index 10, brought back to 9.
// Sorting a copy keeps the caller's values in run order. An empty list gives 0.
double Figures::at(const std::vector<double>& values, double fraction)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(fraction * double(sorted.size())))];
}

void Figures::print(const char* what) const
{
    std::printf("  %-46s n=%3zu  median %7.1f  p90 %7.1f  max %7.1f ms   (cpu median %6.1f  max %6.1f ms)\n", what,
                ms.size(), at(ms, 0.5), at(ms, 0.9), at(ms, 1.0), at(cpu, 0.5), at(cpu, 1.0));
    std::fflush(stdout);
}

Figures repeated(int runs, const std::function<void()>& work)
{
    work();
    Figures f;
    for (int i = 0; i < runs; ++i)
        f.add(measured(work));
    return f;
}

}

namespace bench {

InTurn inTurn(int runs, const std::function<void()>& program, const std::function<void()>& bare,
              const std::function<void()>& untimed)
{
    InTurn f;
    for (int i = 0; i <= runs; ++i) { // the first run of each warms the caches
        const Cost p = measured(program);
        if (untimed)
            untimed();
        const Cost b = measured(bare);
        if (i > 0) {
            f.program.add(p);
            f.bare.add(b);
        }
    }
    return f;
}

}
