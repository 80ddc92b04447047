/*
 * Checks the switches that make mesh operations fail on demand and the counter of threads started
 * by a call. A test arms one operation with a number of throws, optionally after some skipped
 * calls, then makes the calls and sees which ones throw. The armed state lies outside the Mesh
 * objects, so each test that arms a fault first creates a ScopedFaults.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host_faults.h"
#include "mesh.h"

namespace {

TEST(FaultSwitches, MeshOperationThrowsForTheArmedCallsOnly) {
    qnhost::ScopedFaults reset;
    Mesh m;
    m.setNumVerts(1);
    // Two throws after one skipped call: of the four calls below, the second and third fail.
    qnhost::ThrowOnMeshOp(qnhost::MeshOp::BoundingBox, 2, 1);
    EXPECT_NO_THROW(m.getBoundingBox());              // skipped
    EXPECT_THROW(m.getBoundingBox(), std::runtime_error);
    EXPECT_THROW(m.getBoundingBox(), std::runtime_error);
    EXPECT_NO_THROW(m.getBoundingBox());              // used up
    EXPECT_NO_THROW(m.DeepCopy(&m, ALL_CHANNELS));    // other operations untouched

    qnhost::ThrowOnMeshOp(qnhost::MeshOp::DeepCopy, 1, 0, qnhost::FaultKind::BadAlloc);
    Mesh other;
    EXPECT_THROW(other.DeepCopy(&m, ALL_CHANNELS), std::bad_alloc);
    qnhost::ResetFaults();
    EXPECT_NO_THROW(other.DeepCopy(&m, ALL_CHANNELS));

    // A CopyBasics fault hits the explicit call only, not plain copies.
    qnhost::ThrowOnMeshOp(qnhost::MeshOp::CopyBasics);
    Mesh copy(m);
    EXPECT_EQ(copy.numVerts, 1);
    EXPECT_THROW(other.CopyBasics(m), std::runtime_error);
}

TEST(FaultSwitches, ConcurrentCallersShareTheArmedCount) {
    qnhost::ScopedFaults reset;
    Mesh m;
    qnhost::ThrowOnMeshOp(qnhost::MeshOp::BoundingBox, 5);
    std::atomic<int> thrown{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; ++t)
        pool.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                // Caught inside the loop, so a thread goes on with its remaining calls; an
                // exception leaving the thread function would end the program. The 400 calls
                // together must yield exactly 5 throws.
                try { m.getBoundingBox(nullptr); } catch (const std::runtime_error&) { ++thrown; }
            }
        });
    for (auto& t : pool) t.join();
    EXPECT_EQ(thrown.load(), 5);
}

TEST(FaultSwitches, CountsThreadsStartedByACall) {
    EXPECT_EQ(qnhost::CountThreadsStartedBy([] {}), 0u);
    auto started = qnhost::CountThreadsStartedBy([] {
        std::vector<std::thread> pool;
        for (int i = 0; i < 3; ++i) pool.emplace_back([] {});
        for (auto& t : pool) t.join();
    });
    EXPECT_EQ(started, 3u);
}

}  // namespace
