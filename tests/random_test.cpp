#include "random.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "support.h"

namespace meteorkeys::testing {
namespace {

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

TEST_F(RandomTest, SmallRangesReachBothEndsAndNothingBeyond) {
    for (const std::int64_t n : {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}}) {
        SCOPED_TRACE("random(" + std::to_string(n) + ")");
        std::set<std::int64_t> seen;
        for (int draw = 0; draw < 200; ++draw) {
            seen.insert(random(n));
        }
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), n - 1);
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(n));
    }
}

}  // namespace
}  // namespace meteorkeys::testing
