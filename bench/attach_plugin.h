// The plug-in's module attached once per process with a stand-in instance
// handle, as the host attaches it: its string table, dialog templates and
// rollout procedures get registered. For benchmarks that open rollouts.
#pragma once
#include "windows.h"

extern "C" BOOL DllMain(HINSTANCE hinstDLL, ULONG fdwReason, LPVOID lpvReserved);

inline void AttachPluginModule() {
    static int instance;
    static const bool attached = DllMain(reinterpret_cast<HINSTANCE>(&instance), DLL_PROCESS_ATTACH, nullptr);
    (void)attached;
}
