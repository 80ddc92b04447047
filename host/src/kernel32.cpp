// kernel32 functions: module handles, procedure lookup, processor
// information, last error, ticks.
#include "win_kernel32.h"

#include <time.h>

#include <atomic>
#include <cstring>
#include <cwctype>

#include "fault_hooks.h"
#include "host_records.h"
#include "processor_topology.h"

namespace {

// One value per thread, so a failure on one thread does not overwrite the code another thread is
// about to read.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// The addresses of these two objects are the module handles; GetProcAddress compares handles by
// address.
HINSTANCE__ g_kernel32Module{};
HINSTANCE__ g_mainModule{};

// A clock set by a test (SetTickCount) replaces the monotonic one.
std::atomic<bool> g_tickSet{false};
// Read by GetTickCount while g_tickSet is true and ignored otherwise.
std::atomic<DWORD> g_tickValue{0};

// Compares without regard to case. The loop stops at the shorter name's end, so the last test
// holds when both names end together: "kernel32" against "kernel32.dll" stops at the terminator
// and '.', and fails.
bool SameModuleName(const wchar_t* a, const wchar_t* b) {
    for (; *a && *b; ++a, ++b)
        if (std::towlower((wint_t)*a) != std::towlower((wint_t)*b)) return false;
    return *a == *b;
}

// The pointer has lost its real signature, so a caller must cast it back before calling it.
struct NamedProc {
    const char* name;
    FARPROC proc;
};

const NamedProc* Kernel32Procs(size_t& n) {
    static const NamedProc procs[] = {
        {"GetModuleHandleW", reinterpret_cast<FARPROC>(&GetModuleHandleW)},
        {"GetProcAddress", reinterpret_cast<FARPROC>(&GetProcAddress)},
        {"GetLogicalProcessorInformation", reinterpret_cast<FARPROC>(&GetLogicalProcessorInformation)},
        {"GetLastError", reinterpret_cast<FARPROC>(&GetLastError)},
        {"SetLastError", reinterpret_cast<FARPROC>(&SetLastError)},
        {"GetTickCount", reinterpret_cast<FARPROC>(&GetTickCount)},
        {"GetTickCount64", reinterpret_cast<FARPROC>(&GetTickCount64)},
    };
    n = sizeof(procs) / sizeof(procs[0]);
    return procs;
}

}  // namespace

extern "C" {

// Nothing is loaded here: a null name gives the main module, two spellings give kernel32, and
// other names fail with ERROR_MOD_NOT_FOUND.
HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
    if (!name) return &g_mainModule;
    if (SameModuleName(name, L"kernel32") || SameModuleName(name, L"kernel32.dll")) return &g_kernel32Module;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// Lookup works on the kernel32 handle alone; the main module's handle fails like an unknown name.
// Procedure names, unlike module names, must match in case.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    if (module != &g_kernel32Module || !name) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // Tested before the table search, because the table does contain this function and would
    // return it.
    if (std::strcmp(name, "GetLogicalProcessorInformation") == 0 &&
        qnhost_hooks::GetProcessorQueryMode() == qnhost_hooks::ProcessorQueryMode::Missing) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    size_t n = 0;
    const NamedProc* procs = Kernel32Procs(n);
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(procs[i].name, name) == 0) return procs[i].proc;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

// Meant to be called twice: first with a null or short buffer to learn the byte count, then with a
// buffer of at least that size.
BOOL WINAPI GetLogicalProcessorInformation(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION buffer, PDWORD returnedLength) {
    if (!returnedLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto records = qnhost_topology::Records(qnhost_hooks::ForcedCoreCount());
    const DWORD needed = (DWORD)(records.size() * sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    // This mode comes before the buffer test, so it fails even when the buffer is large enough.
    // The needed length is reported for ERROR_INSUFFICIENT_BUFFER alone.
    if (qnhost_hooks::GetProcessorQueryMode() == qnhost_hooks::ProcessorQueryMode::Failing) {
        DWORD err = qnhost_hooks::ProcessorQueryError();
        if (err == ERROR_INSUFFICIENT_BUFFER) *returnedLength = needed;
        SetLastError(err);
        return FALSE;
    }
    if (!buffer || *returnedLength < needed) {
        *returnedLength = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, records.data(), needed);
    *returnedLength = needed;
    return TRUE;
}

DWORD WINAPI GetLastError() { return t_lastError; }
void WINAPI SetLastError(DWORD code) { t_lastError = code; }

// Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345. A tick value set through
// SetTickCount has no effect here.
ULONGLONG WINAPI GetTickCount64() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (ULONGLONG)ts.tv_sec * 1000u + (ULONGLONG)(ts.tv_nsec / 1000000);
}

DWORD WINAPI GetTickCount() {
    if (g_tickSet.load()) return g_tickValue.load();
    // The cast keeps the low 32 bits, so the count wraps to zero after about 49.7 days.
    return (DWORD)GetTickCount64();
}

}  // extern "C"

namespace qnhost {

void SetTickCount(DWORD ms) {
    // The value goes in before the flag, so a thread that sees the flag set cannot read the value
    // from before this call.
    g_tickValue.store(ms);
    g_tickSet.store(true);
}

void ReleaseTickCount() { g_tickSet.store(false); }

}  // namespace qnhost
