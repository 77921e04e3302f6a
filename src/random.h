#pragma once

#include <cstdint>
#include <random>

namespace meteorkeys {

// The one process-wide generator behind every random draw. The game seeds it from the wall clock;
// tests seed it to make draws reproducible.
std::mt19937_64& randomEngine();
void seedRandom(std::uint64_t seed);

// A uniform integer from 0 to n - 1. For n below 1 it is 0, and the generator is left untouched.
std::int64_t random(std::int64_t n);

}  // namespace meteorkeys
