#pragma once
// Times measured by a benchmark, in milliseconds, and the figures it states of them; one definition, so
// every benchmark's p50 and p99 mean the same.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

struct Samples {
    std::vector<double> ms;

    double Mean() const {
        double s = 0;
        for (double v : ms) {
            s += v;
        }
        return ms.empty() ? 0 : s / static_cast<double>(ms.size());
    }
    // The nearest-rank percentile (p from 0 to 100); 0 when there are no samples.
    double Percentile(double p) const {
        if (ms.empty()) {
            return 0;
        }
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        auto i = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(s.size())));
        return s[std::min(i == 0 ? 0 : i - 1, s.size() - 1)];
    }
    double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    // How many samples exceed `limit`.
    std::size_t Over(double limit) const {
        return static_cast<std::size_t>(
            std::count_if(ms.begin(), ms.end(), [limit](double v) { return v > limit; }));
    }
};
