// The one way workers are started: every worker runs exactly once whether
// or not it gets a thread, and the range splitter's shares.
#include "build/worker_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host_faults.h"

namespace {

TEST(WorkerThreads, EveryWorkerRunsOnceWhateverThreadsTheSystemGives) {
    struct Case {
        // Failures plus started threads come to six in each row that gives a failure count: two
        // failed starts leave four threads. With -1 no thread starts, so the caller runs all six
        // workers.
        int failures;      // thread starts that fail (-1: all)
        uint64_t started;  // threads started for six workers
    } cases[] = {{0, 6}, {2, 4}, {6, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        qnhost::ScopedFaults faults;
        qnhost::FailThreadStarts(c.failures);
        std::vector<std::atomic<int>> runs(6);
        // Plain ids need no lock, because each worker writes only its own slot and the slots are
        // read after JoinAll.
        std::vector<std::thread::id> ranOn(6);
        int inlineCount = 0;
        const uint64_t started = qnhost::CountThreadsStartedBy([&] {
            QN_WorkerThreads threads(runs.size());
            for (size_t i = 0; i < runs.size(); ++i)
                if (!threads.StartOrRunInline([&, i] {
                        ++runs[i];
                        ranOn[i] = std::this_thread::get_id();
                    }))
                    ++inlineCount;
            threads.JoinAll();
        });
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(inlineCount, (int)(runs.size() - c.started));
        int onCaller = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].load(), 1) << "worker " << i;
            // The calling thread is still alive, so no worker thread can share its id; a match
            // proves an inline run.
            onCaller += ranOn[i] == std::this_thread::get_id();
        }
        EXPECT_EQ(onCaller, inlineCount);
    }
}

TEST(WorkerThreads, LeavingScopeJoinsTheStartedWorkers) {
    std::atomic<int> done{0};
    {
        // The counter is declared outside this block because the workers hold a reference to it.
        // There is no JoinAll call here, so leaving the block has to do the waiting.
        QN_WorkerThreads threads;
        for (int i = 0; i < 3; ++i) threads.StartOrRunInline([&] { ++done; });
    }
    EXPECT_EQ(done.load(), 3);
}

// The shares of every worker, in order, cover [0, count) exactly; the first
// count % workers are one longer.
TEST(SplitRange, SharesCoverTheItemsInOrder) {
    struct Case {
        int count, workers;
    } cases[] = {{0, 1}, {0, 4}, {1, 4}, {7, 3}, {12, 4}, {1000001, 16}, {5, 0}, {5, -2}};
    for (const Case& c : cases) {
        const int w = c.workers < 1 ? 1 : c.workers;
        int expectFirst = 0;
        for (int i = 0; i < w; ++i) {
            // Starting from -1 exposes a call that leaves either output unwritten, even for an
            // empty share.
            int first = -1, end = -1;
            SplitRange(c.count, c.workers, i, first, end);
            // For 7 items over 3 workers the shares are 3, 2 and 2: [0, 3), [3, 5) and [5, 7).
            const int want = c.count / w + (i < c.count % w ? 1 : 0);
            EXPECT_EQ(first, expectFirst) << c.count << " over " << c.workers << ", worker " << i;
            EXPECT_EQ(end - first, want) << c.count << " over " << c.workers << ", worker " << i;
            expectFirst = end;
        }
        EXPECT_EQ(expectFirst, c.count);
    }
}

TEST(SplitRangeDeathTest, WorkerIndexOutsideTheSplitStopsADebugBuild) {
    int first = 0, end = 0;
    // Index 4 is the first one past four workers. Without debug checks the macro just runs the
    // call and expects no death.
    EXPECT_DEBUG_DEATH(SplitRange(10, 4, 4, first, end), "worker index outside the split");
    EXPECT_DEBUG_DEATH(SplitRange(10, 4, -1, first, end), "worker index outside the split");
}

}  // namespace
