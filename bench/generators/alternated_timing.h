#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// Timing for the benchmarks' ratios. These machines drift by a fifth in
// speed over a run: the two sides of a ratio are timed one right after the
// other, round after round, and the median of the rounds' ratios is taken.
namespace velmora::bench {

inline double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of `work`'s time over `baseline`'s; `workSeconds`, when given,
// receives the median time of `work` alone.
inline double alternatedRatio(const std::function<void()>& work,
                              const std::function<void()>& baseline, int rounds,
                              double* workSeconds = nullptr)
{
    std::vector<double> ratios, times;
    for (int i = 0; i < rounds; ++i) {
        const double base = seconds(baseline);
        const double took = seconds(work);
        ratios.push_back(took / base);
        times.push_back(took);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(times.begin(), times.end());
    if (workSeconds)
        *workSeconds = times[times.size() / 2];
    return ratios[ratios.size() / 2];
}

inline double medianSeconds(const std::function<void()>& work, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
        times.push_back(seconds(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace velmora::bench
