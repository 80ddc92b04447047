// kernel32: module handles, procedure lookup, processor information, the
// calling thread's last error, and tick counts.
#pragma once
#include "win_types.h"

typedef DWORD* PDWORD;
typedef ULONGLONG DWORDLONG;
// A generic procedure pointer: cast it to the procedure's real type before
// calling. Declared with no result so that the cast is warning-free.
typedef void (WINAPI* FARPROC)(void);

#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L

typedef enum _LOGICAL_PROCESSOR_RELATIONSHIP {
    RelationProcessorCore = 0,
    RelationNumaNode = 1,
    RelationCache = 2,
    RelationProcessorPackage = 3,
    RelationGroup = 4,
    RelationAll = 0xffff
} LOGICAL_PROCESSOR_RELATIONSHIP;

typedef enum _PROCESSOR_CACHE_TYPE {
    CacheUnified,
    CacheInstruction,
    CacheData,
    CacheTrace
} PROCESSOR_CACHE_TYPE;

typedef struct _CACHE_DESCRIPTOR {
    BYTE Level;
    BYTE Associativity;
    WORD LineSize;
    DWORD Size;
    PROCESSOR_CACHE_TYPE Type;
} CACHE_DESCRIPTOR, *PCACHE_DESCRIPTOR;

// One record per relationship: a processor core (Flags 1 when its logical
// processors share the core, i.e. hyper-threading), a NUMA node, a cache or
// a package. ProcessorMask names the logical processors involved.
typedef struct _SYSTEM_LOGICAL_PROCESSOR_INFORMATION {
    ULONG_PTR ProcessorMask;
    LOGICAL_PROCESSOR_RELATIONSHIP Relationship;
    union {
        struct { BYTE Flags; } ProcessorCore;
        struct { DWORD NodeNumber; } NumaNode;
        CACHE_DESCRIPTOR Cache;
        ULONGLONG Reserved[2];
    };
} SYSTEM_LOGICAL_PROCESSOR_INFORMATION, *PSYSTEM_LOGICAL_PROCESSOR_INFORMATION;

extern "C" {
// "kernel32" / "kernel32.dll" (any case) answer the kernel32 module; null
// answers the main program. Any other name answers null with
// ERROR_MOD_NOT_FOUND.
QN_HOST_EXPORT HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
// Looks up a kernel32 function by name; null with ERROR_PROC_NOT_FOUND when
// the module or the name is unknown.
QN_HOST_EXPORT FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Fills Buffer with one record per core, cache, NUMA node and package of
// the machine. *ReturnedLength is the buffer size in bytes on entry and the
// bytes written (or needed) on exit. A null or too small buffer answers
// FALSE with ERROR_INSUFFICIENT_BUFFER and the required length.
QN_HOST_EXPORT BOOL WINAPI GetLogicalProcessorInformation(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION Buffer, PDWORD ReturnedLength);
// The calling thread's last error code.
QN_HOST_EXPORT DWORD WINAPI GetLastError();
QN_HOST_EXPORT void WINAPI SetLastError(DWORD dwErrCode);
// Milliseconds since an arbitrary start (monotonic); the 32-bit form wraps
// after 49.7 days.
QN_HOST_EXPORT DWORD WINAPI GetTickCount();
// Switches off a module's thread attach and detach notifications; FALSE for
// a null module.
QN_HOST_EXPORT BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule);
QN_HOST_EXPORT ULONGLONG WINAPI GetTickCount64();
}
