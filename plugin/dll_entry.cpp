// The library entry and the exported entry points the host calls when it
// loads the module.
#include "languagepack.h"
#include "module_resource_table.h"
#include "quarnel_morlex.h"
#include "resource.h"
#include "ui/rollout_dlg_proc_registry.h"

HINSTANCE hInstance = nullptr;

#define QN_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

QN_MODULE_EXPORT BOOL WINAPI DllMain(HINSTANCE hinstDLL, ULONG fdwReason, LPVOID /*lpvReserved*/) {
    if (fdwReason == DLL_PROCESS_ATTACH) {
        MaxSDK::Util::UseLanguagePackLocale(hinstDLL);
        hInstance = hinstDLL;
        // The string table and dialogs are in the module's image on Windows;
        // here the module hands its generated table to the resource loader.
        RegisterModuleResources(hinstDLL, ModuleResourceTable());
        DisableThreadLibraryCalls(hInstance);
        RegisterRolloutDlgProcs();
    }
    return TRUE;
}

QN_MODULE_EXPORT const MCHAR* LibDescription() { return GetString(IDS_LIBDESCRIPTION); }

// LibNumberClasses, LibInitialize and LibShutdown answer the same: one class,
// nothing to set up or tear down.
static int AnswerOne() { return 1; }

QN_MODULE_EXPORT int LibNumberClasses() { return AnswerOne(); }

QN_MODULE_EXPORT ClassDesc* LibClassDesc(int i) { return i == 0 ? GetQuarnelMoldingObjectDesc() : nullptr; }

QN_MODULE_EXPORT ULONG LibVersion() { return VERSION_3DSMAX; }

QN_MODULE_EXPORT int LibInitialize() { return AnswerOne(); }

QN_MODULE_EXPORT int LibShutdown() { return AnswerOne(); }
