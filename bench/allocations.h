#pragma once

#include <cstdint>

namespace meteorkeys::bench {

// How many times operator new has run in this process so far. The benchmark binary replaces the
// global operator new to count; read it before and after the frames being measured.
std::uint64_t heapAllocationCount();

}  // namespace meteorkeys::bench
