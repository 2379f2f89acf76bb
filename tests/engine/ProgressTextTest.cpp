#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ProgressText.h"

// Every text equals the one written out whole, whether it was counted up in place or not.
TEST(ProgressText, CountsUpAsWrittenOut)
{
    const std::vector<std::vector<std::pair<int64_t, int64_t>>> runs = {
        {{1, 12}, {2, 12}, {3, 12}},                                // counted up
        {{8, 1000}, {9, 1000}, {10, 1000}, {11, 1000}},             // a digit more
        {{98, 100}, {99, 100}, {100, 100}},                         // two nines carried
        {{999999, 2000000}, {1000000, 2000000}},                    // every digit carried
        {{5, 9}, {7, 9}, {8, 9}, {8, 9}, {9, 9}},                   // a jump, the same record again
        {{3, 10}, {4, 11}, {5, 11}},                                // the count changed
        {{0, 0}, {1, 1}, {2, 2}},                                   // from nothing
        {{9223372036854775806, 9223372036854775807}, {9223372036854775807, 9223372036854775807}},
    };
    for (const auto& run : runs) {
        CProgressText text;
        for (const auto& [k, nCount] : run)
            EXPECT_EQ(text.For(k, nCount), std::to_string(k) + " of " + std::to_string(nCount));
    }
}
