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
// Shows a message box. The stand-in shows nothing: it records the owner,
// text, caption and style (see host_records.h) and answers IDOK.
QN_HOST_EXPORT int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
// Gives the keyboard focus to a window; answers the window that had it
// (null at first). The stand-in only keeps the handle.
QN_HOST_EXPORT HWND WINAPI SetFocus(HWND hWnd);
QN_HOST_EXPORT HWND WINAPI GetFocus();
}
#define MessageBox MessageBoxW
#ifndef IDOK
#define IDOK 1
#endif
#ifndef MB_OK
#define MB_OK 0x00000000
#define MB_ICONHAND 0x00000010
#define MB_ICONSTOP MB_ICONHAND
#endif
#define LoadString LoadStringW

// Virtual-key codes of the keys and buttons the plug-in reads.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_SHIFT   0x10
#define VK_CONTROL 0x11
#define VK_MENU    0x12

extern "C" {
// The state of a key: bit 15 set while it is down, bit 0 set when it was
// pressed since the previous call for that key.
QN_HOST_EXPORT SHORT WINAPI GetAsyncKeyState(int vKey);
}
