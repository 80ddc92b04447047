// GDI: device contexts, bitmaps and solid brushes of the headless window
// model. A bitmap keeps the colour it was last filled with; FillRect on a
// window's device context is recorded (window, rectangle, colour) for tests.
#pragma once
#include <vector>
#include "win_dialogs.h"

extern "C" {
// The device context of a window (null: the screen); release it with ReleaseDC.
QN_HOST_EXPORT HDC WINAPI GetDC(HWND hWnd);
QN_HOST_EXPORT int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
QN_HOST_EXPORT HDC WINAPI CreateCompatibleDC(HDC hdc);
QN_HOST_EXPORT BOOL WINAPI DeleteDC(HDC hdc);
QN_HOST_EXPORT HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
QN_HOST_EXPORT HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
QN_HOST_EXPORT HBRUSH WINAPI CreateSolidBrush(COLORREF color);
// Selects a bitmap or brush into a context; answers the one it replaces.
QN_HOST_EXPORT HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
QN_HOST_EXPORT BOOL WINAPI DeleteObject(HGDIOBJ ho);
QN_HOST_EXPORT int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
}

namespace qnhost {

struct FillRecord {
    HWND window;  // the window whose context was filled (null: a memory context)
    RECT rect;
    COLORREF color;
};
QN_HOST_EXPORT const std::vector<FillRecord>& WindowFills();
QN_HOST_EXPORT void ClearWindowFills();
// GDI objects and contexts not yet deleted or released (leak checks).
QN_HOST_EXPORT int LiveGdiObjects();
// The colour a bitmap was last filled with.
QN_HOST_EXPORT COLORREF BitmapColor(HBITMAP bmp);

}  // namespace qnhost
