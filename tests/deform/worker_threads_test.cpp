// The threaded downward move of overlapping array ranges against a plain
// element-by-element move of a copy.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "deform/worker_threads.h"

namespace {

struct MoveCase {
    size_t size, from, to, count;
    int workers;
};

TEST(ShiftDownThreaded, MatchesASerialMoveForOverlappingRanges) {
    const MoveCase cases[] = {
        {1000, 10, 0, 990, 8},                 // below one chunk: serial
        {600000, 1, 0, 599999, 8},             // distance 1, many chunks
        {600000, 70000, 5, 500000, 8},         // distance longer than a minimum chunk
        {600000, 300000, 0, 300000, 8},        // distance half the array: one worker
        {600000, 1000, 1000, 599000, 5},       // no move, only the element change
        {600001, 12345, 77, 587656, 16},       // uneven chunks
    };
    for (const MoveCase& c : cases) {
        std::vector<int> a(c.size);
        std::iota(a.begin(), a.end(), 0);
        std::vector<int> want = a;
        for (size_t i = 0; i < c.count; ++i) want[c.to + i] = want[c.from + i] * 3 + 1;
        ShiftDownThreaded(a.data(), c.from, c.to, c.count, [](int x) { return x * 3 + 1; }, c.workers);
        EXPECT_EQ(a, want) << "from " << c.from << " to " << c.to << " count " << c.count;
    }
}

#ifndef NDEBUG
TEST(ShiftDownThreadedDeathTest, AnUpwardMoveStopsADebugBuild) {
    std::vector<int> a(100, 0);
    EXPECT_DEATH(ShiftDownThreaded(
                     a.data(), 10, 20, 50, [](int x) { return x; }, 4),
                 "the move goes down only");
}
#endif

}  // namespace
