// Where a build of the object spends its time, stage by stage, in
// nanoseconds summed over the rows. The object fills one only when it is
// given one (benchmarks); the pipeline runs on one thread, so plain sums do.
#pragma once
#include <chrono>

struct QN_PipelineTimings {
    long long Total = 0;    // the whole BuildMesh call
    long long Prepare = 0;  // collecting changed rows and remapping their material IDs
    long long Measure = 0;  // measuring sources: stored sizes and fitted lengths
    long long Layout = 0;   // building the rows' path layouts
    long long Engine = 0;   // the engine runs (clone planning and copies, deform passes)
    long long Gather = 0;   // a full-quality build gathering each row's pieces into its mesh
    long long Merge = 0;    // merging the rows into the viewport or full-quality mesh
    long long Release = 0;  // freeing a row's previous pieces and result
};

// Adds the time from construction to destruction to *slot (nothing without one).
class QN_PipelineTimer {
public:
    explicit QN_PipelineTimer(long long* slot) : slot_(slot) {
        if (slot_) start_ = std::chrono::steady_clock::now();
    }
    ~QN_PipelineTimer() {
        if (slot_)
            *slot_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
    }
    QN_PipelineTimer(const QN_PipelineTimer&) = delete;
    QN_PipelineTimer& operator=(const QN_PipelineTimer&) = delete;

private:
    long long* slot_;
    std::chrono::steady_clock::time_point start_;
};

// The slot of one stage, or null without timings.
#define QN_PIPELINE_SLOT(timings, stage) ((timings) ? &(timings)->stage : nullptr)
