#pragma once

// The order statistics every table of the benchmarks is made of.

#include <algorithm>
#include <vector>

namespace meteorkeys::bench {

// The value at fraction `at` (0 to 1) of the sorted values, interpolated between neighbours; 0
// for no values.
inline double quantile(std::vector<double> values, double at) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const double position = at * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * fraction;
}

inline double median(std::vector<double> values) { return quantile(std::move(values), 0.5); }

}  // namespace meteorkeys::bench
