// Where a deform pass spends its time, stage by stage, summed over all
// workers. An engine fills one only when it is given one (benchmarks).
#pragma once
#include <atomic>
#include <chrono>

struct QN_DeformTimings {
    std::atomic<long long> Repeat{0};   // repeating the tile into the strip
    std::atomic<long long> Convert{0};  // converting and cleaning the polygon strip
    std::atomic<long long> Weld{0};     // welding the seams
    std::atomic<long long> Copy{0};     // taking each run's piece from the strip
    std::atomic<long long> Slice{0};    // trimming each piece to its range
    std::atomic<long long> Bend{0};     // mapping the vertices onto the runs
    std::atomic<long long> Cut{0};      // the corner cuts
};

// Adds the time from construction to destruction to one stage.
class QN_StageTimer {
public:
    QN_StageTimer(QN_DeformTimings* timings, std::atomic<long long> QN_DeformTimings::*stage)
        : slot_(timings ? &(timings->*stage) : nullptr) {
        if (slot_) start_ = std::chrono::steady_clock::now();
    }
    ~QN_StageTimer() {
        if (slot_)
            slot_->fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count(),
                             std::memory_order_relaxed);
    }
    QN_StageTimer(const QN_StageTimer&) = delete;
    QN_StageTimer& operator=(const QN_StageTimer&) = delete;

private:
    std::atomic<long long>* slot_;
    std::chrono::steady_clock::time_point start_;
};
