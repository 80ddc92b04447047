#include "build/core_count.h"

#include "host_faults.h"

#include <gtest/gtest.h>

TEST(CoreCount, CountsTheCoresTheQueryReports) {
    qnhost::ScopedFaults reset;
    // The first call has no buffer, so this also walks the grow-and-retry path.
    for (int cores : {1, 6, 64}) {
        qnhost::ForceProcessorCoreCount(cores);
        EXPECT_EQ(GetProcessorCoreCount(), cores);
    }
    qnhost::ForceProcessorCoreCount(0);
    EXPECT_GE(GetProcessorCoreCount(), 1);
}

TEST(CoreCount, FallsBackToEightWhenTheQueryIsMissingOrFails) {
    struct Case {
        const char* name;
        qnhost::ProcessorQuery mode;
        DWORD error;
    };
    const Case cases[] = {
        {"missing", qnhost::ProcessorQuery::Missing, 0},
        {"other error", qnhost::ProcessorQuery::Failing, ERROR_INVALID_FUNCTION},
        // A query that asks for a bigger buffer whatever it is given must
        // not be retried forever.
        {"always too small", qnhost::ProcessorQuery::Failing, ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qnhost::ScopedFaults reset;
        qnhost::ForceProcessorCoreCount(3);
        qnhost::SetProcessorQuery(c.mode, c.error);
        EXPECT_EQ(GetProcessorCoreCount(), 8);
    }
}
