// shell32: opening documents and web pages. The host records every request
// (see host_records.h) and opens nothing.
#pragma once
#include "win_types.h"

extern "C" {
// Answers a value above 32 (success), as the shell does for an opened page.
QN_HOST_EXPORT HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                                             LPCWSTR lpDirectory, int nShowCmd);
}
#define ShellExecute ShellExecuteW
