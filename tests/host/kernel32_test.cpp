/*
 * Checks that kernel32 and its functions are found by name, and that the processor query reached
 * that way keeps its length protocol, on the machine's own data and with forced results.
 * QueryRecords looks up the function and fetches the records, and CountCores reduces them to the
 * number the tests compare. Forced counts and faults are state shared by the tests, so each test
 * holds a ScopedFaults for its whole body.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host_faults.h"
#include "windows.h"

namespace {

typedef BOOL(WINAPI* ProcessorInfoFn)(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION, PDWORD);

// Looked up anew on each call, because a test can make the function disappear in between. The
// answer is then null, so QueryRecords may be used only while the function can be found.
ProcessorInfoFn LookUpProcessorInfo() {
    return reinterpret_cast<ProcessorInfoFn>(
        GetProcAddress(GetModuleHandleW(L"kernel32"), "GetLogicalProcessorInformation"));
}

// Runs the query with the usual grow-and-retry protocol and answers the
// records, or an empty list with the error it stopped on.
std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> QueryRecords(DWORD* error) {
    ProcessorInfoFn fn = LookUpProcessorInfo();
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> buf;
    DWORD len = 0;
    *error = 0;
    // The first round passes no buffer and a length of 0 just to learn the size. The required size
    // may grow between two calls, hence more than one retry.
    for (int tries = 0; tries < 4; ++tries) {
        if (fn(buf.empty() ? nullptr : buf.data(), &len)) {
            // On success *error may still hold ERROR_INSUFFICIENT_BUFFER from the first round, so
            // callers must judge by whether the list is empty.
            buf.resize(len / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
            return buf;
        }
        *error = GetLastError();
        if (*error != ERROR_INSUFFICIENT_BUFFER) return {};
        // len now holds the required bytes, and is passed on unchanged as the size of the grown
        // buffer.
        buf.resize(len / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    }
    return {};
}

int CountCores(const std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION>& recs) {
    int n = 0;
    for (const auto& r : recs) n += r.Relationship == RelationProcessorCore;
    return n;
}

TEST(Kernel32, ProcessorQueryIsFoundByNameInKernel32) {
    qnhost::ScopedFaults reset;
    EXPECT_NE(GetModuleHandleW(L"kernel32"), nullptr);
    EXPECT_EQ(GetModuleHandleW(L"KERNEL32.DLL"), GetModuleHandleW(L"kernel32"));
    EXPECT_NE(LookUpProcessorInfo(), nullptr);
    // Cleared first, so that the code read below must come from the failed lookup.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(GetModuleHandleW(L"kernel32"), "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetModuleHandleW(L"user33"), nullptr);
}

TEST(Kernel32, TooSmallBufferAnswersRequiredLength) {
    qnhost::ScopedFaults reset;
    ProcessorInfoFn fn = LookUpProcessorInfo();
    DWORD len = 0;
    SetLastError(0);
    EXPECT_FALSE(fn(nullptr, &len));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GT(len, 0u);
    EXPECT_EQ(len % sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION), 0u);

    // One record short is still too small, and the length is not changed.
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> buf(len / sizeof(buf[0]));
    DWORD shortLen = len - (DWORD)sizeof(buf[0]);
    EXPECT_FALSE(fn(buf.data(), &shortLen));
    // The length went in one record lower and comes back raised to the full requirement.
    EXPECT_EQ(shortLen, len);

    DWORD fullLen = len;
    EXPECT_TRUE(fn(buf.data(), &fullLen));
    EXPECT_EQ(fullLen, len);
    EXPECT_FALSE(fn(buf.data(), nullptr));
}

TEST(Kernel32, MachineCoresCoverEveryOnlineProcessorOnce) {
    qnhost::ScopedFaults reset;
    DWORD err = 0;
    auto recs = QueryRecords(&err);
    ASSERT_FALSE(recs.empty()) << err;
    int cores = CountCores(recs);
    unsigned logical = std::thread::hardware_concurrency();
    EXPECT_GE(cores, 1);
    // hardware_concurrency may answer 0 for unknown, and a 64-bit mask cannot tell more than 64
    // processors apart.
    if (logical > 0 && logical <= 64) {
        EXPECT_LE((unsigned)cores, logical);
        ULONG_PTR seen = 0;
        int bits = 0;
        for (const auto& r : recs) {
            if (r.Relationship != RelationProcessorCore) continue;
            EXPECT_EQ(seen & r.ProcessorMask, 0u) << "a logical processor in two cores";
            seen |= r.ProcessorMask;
            // A core running two threads has two bits set, so four such cores give 8 bits, the
            // number of logical processors and not of cores.
            bits += __builtin_popcountll(r.ProcessorMask);
        }
        EXPECT_EQ((unsigned)bits, logical);
    }
}

TEST(Kernel32, ForcedCoreCountAndFaultsOfTheQuery) {
    qnhost::ScopedFaults reset;
    DWORD err = 0;
    // Taken before anything is forced, as the baseline for the check after ResetFaults.
    const int machineCores = CountCores(QueryRecords(&err));
    qnhost::ForceProcessorCoreCount(3);
    auto recs = QueryRecords(&err);
    EXPECT_EQ(CountCores(recs), 3);
    EXPECT_GT(recs.size(), 3u);  // other relationships are reported too

    qnhost::SetProcessorQuery(qnhost::ProcessorQuery::Failing, ERROR_NOT_SUPPORTED);
    EXPECT_TRUE(QueryRecords(&err).empty());
    EXPECT_EQ(err, (DWORD)ERROR_NOT_SUPPORTED);

    qnhost::SetProcessorQuery(qnhost::ProcessorQuery::Missing);
    EXPECT_EQ(LookUpProcessorInfo(), nullptr);
    // Just the processor query is hidden; other names in the module still resolve.
    EXPECT_NE(GetProcAddress(GetModuleHandleW(L"kernel32"), "GetTickCount"), nullptr);

    qnhost::ResetFaults();
    ASSERT_NE(LookUpProcessorInfo(), nullptr);
    EXPECT_EQ(CountCores(QueryRecords(&err)), machineCores);
}

}  // namespace
