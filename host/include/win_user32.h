// user32: strings from resources, windows, dialogs and controls.
#pragma once
#include "win_types.h"
#include "module_resources.h"

extern "C" {
// Copies string resource id of module hInstance into buffer: at most
// cchBufferMax - 1 characters and a terminator. Answers the number of
// characters copied (terminator not counted); 0 for a missing or empty
// string, a null buffer or an unknown module (the buffer then holds an empty
// string when it has room). With cchBufferMax 0, *(const wchar_t**)buffer
// receives a read-only pointer to the string and the answer is its length.
QN_HOST_EXPORT int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
}
#define LoadString LoadStringW
