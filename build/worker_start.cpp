/*
 * Computes a worker's range from its index alone, so workers need not coordinate.
 */
#include "build/worker_start.h"

#include <algorithm>
#include <cassert>

void SplitRange(int count, int workers, int index, int& first, int& end) {
    if (workers < 1) workers = 1;
    assert(index >= 0 && index < workers && "worker index outside the split");
    assert(count >= 0 && "negative item count");
    const int base = count / workers, extra = count % workers;
    // Worker 2 of 4 with 10 items starts at 2 * 2 + 2 = 6.
    first = index * base + std::min(index, extra);
    end = std::min(first + base + (index < extra ? 1 : 0), count);
}
