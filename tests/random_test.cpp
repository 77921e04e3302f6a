#include "random.h"

#include <cstdint>
#include <limits>
#include <string>

#include "support.h"

namespace meteorkeys::testing {
namespace {

// Ranges that hold numbers reach both ends and nothing beyond: the starfield's test of every
// column and row checks that through the game's own draws.
using RandomTest = GameTest;

TEST_F(RandomTest, EmptyRangeGivesZeroAndLeavesTheGeneratorAlone) {
    for (const std::int64_t n :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{-1920},
          std::numeric_limits<std::int64_t>::min() + 1, std::numeric_limits<std::int64_t>::min()}) {
        SCOPED_TRACE("random(" + std::to_string(n) + ")");
        const std::mt19937_64 before = randomEngine();
        EXPECT_EQ(random(n), 0);
        EXPECT_EQ(drawsSince(before), 0) << "numbers taken from the generator";
    }
}

}  // namespace
}  // namespace meteorkeys::testing
