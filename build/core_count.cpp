/*
 * Counts physical cores by asking kernel32 for its processor records, growing a buffer until the
 * answer fits. Each path that gets no usable count ends in kFallbackCores, so callers receive at
 * least 1.
 */
#include "build/core_count.h"

#include "windows.h"

#include <cstdlib>

namespace {

constexpr int kFallbackCores = 8;
// A query that keeps asking for a bigger buffer is given up on rather than
// looped on forever.
constexpr int kMaxBufferRetries = 16;

typedef BOOL(WINAPI* GetLogicalProcessorInformationFn)(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION, PDWORD);

}  // namespace

int GetProcessorCoreCount() {
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    auto query = reinterpret_cast<GetLogicalProcessorInformationFn>(
        GetProcAddress(kernel, "GetLogicalProcessorInformation"));
    if (!query) return kFallbackCores;

    PSYSTEM_LOGICAL_PROCESSOR_INFORMATION buffer = nullptr;
    DWORD length = 0;
    int retries = 0;
    // The first call passes no buffer and is expected to fail, leaving the needed byte count in
    // length for the malloc below.
    while (!query(buffer, &length)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || ++retries > kMaxBufferRetries || length == 0) {
            std::free(buffer);
            return kFallbackCores;
        }
        std::free(buffer);
        buffer = static_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION>(std::malloc(length));
        if (!buffer) return kFallbackCores;
    }

    int cores = 0;
    const DWORD records = buffer ? length / (DWORD)sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION) : 0;
    // Logical processors that share a core share one such record: 4 cores with 8 threads count as
    // 4.
    for (DWORD i = 0; i < records; ++i)
        if (buffer[i].Relationship == RelationProcessorCore) ++cores;
    std::free(buffer);
    return cores > 0 ? cores : kFallbackCores;
}
