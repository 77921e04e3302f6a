#include "random.h"

namespace meteorkeys {

std::mt19937_64& randomEngine() {
    static std::mt19937_64 engine;
    return engine;
}

void seedRandom(std::uint64_t seed) { randomEngine().seed(seed); }

std::int64_t random(std::int64_t n) {
    // A range worked out from floats can come out empty. It gives the one value it can without
    // a draw, so the numbers that follow are the same whether or not it was asked for.
    if (n < 1) {
        return 0;
    }
    return std::uniform_int_distribution<std::int64_t>(0, n - 1)(randomEngine());
}

}  // namespace meteorkeys
