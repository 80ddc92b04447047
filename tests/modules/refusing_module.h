// A module for the loader's tests that answers like the plug-in except where
// its file says otherwise (QN_TEST_VERSION, QN_TEST_ATTACH, QN_TEST_INIT).
// On attach it registers one string and selects the locale, so that a test
// sees its handle; on detach it records the handle as a second locale call.
#pragma once
#include "languagepack.h"
#include "plugapi.h"
#include "windows.h"

#define QN_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
const ResourceString kStrings[] = {{1, L"test module"}};
const ResourceTable kTable = {kStrings, 1, nullptr, 0};
}  // namespace

QN_TEST_EXPORT BOOL WINAPI DllMain(HINSTANCE h, ULONG reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        MaxSDK::Util::UseLanguagePackLocale(h);
        RegisterModuleResources(h, &kTable);
        return QN_TEST_ATTACH;
    }
    if (reason == DLL_PROCESS_DETACH) MaxSDK::Util::UseLanguagePackLocale(h);
    return TRUE;
}
QN_TEST_EXPORT const MCHAR* LibDescription() { return L"test module"; }
QN_TEST_EXPORT int LibNumberClasses() { return 0; }
QN_TEST_EXPORT ClassDesc* LibClassDesc(int) { return nullptr; }
QN_TEST_EXPORT ULONG LibVersion() { return QN_TEST_VERSION; }
QN_TEST_EXPORT int LibInitialize() { return QN_TEST_INIT; }
QN_TEST_EXPORT int LibShutdown() { return 1; }
