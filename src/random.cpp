#include "random.h"

namespace meteorkeys {

std::mt19937_64& randomEngine() {
    static std::mt19937_64 engine;
    return engine;
}

void seedRandom(std::uint64_t seed) { randomEngine().seed(seed); }

std::int64_t random(std::int64_t n) {
    // An empty range is a real case, not a caller's slip: a burst far off the screen, where
    // floats are too coarse to tell its scatter bounds apart, asks for random(0).
    if (n < 1) {
        return 0;
    }
    return std::uniform_int_distribution<std::int64_t>(0, n - 1)(randomEngine());
}

}  // namespace meteorkeys
