// Windows base types and handles as the plug-in sees them. Handles are opaque
// and never reused; calls on a null or dead handle do nothing and answer 0.
#pragma once
#include <cstdint>
#include <cstddef>
#include <cwchar>

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned short USHORT;
typedef short SHORT;
// Built on int rather than long, so it stays 32 bits wide where long has 64; LONG and ULONG follow
// long and widen there.
typedef unsigned int DWORD;
typedef unsigned int UINT;
typedef int INT;
typedef long LONG;
typedef unsigned long ULONG;
typedef float FLOAT;
typedef wchar_t WCHAR;
typedef char CHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef LPWSTR LPTSTR;
typedef LPCWSTR LPCTSTR;
typedef wchar_t TCHAR;
typedef DWORD COLORREF;
typedef DWORD* LPDWORD;
typedef void* HANDLE;

// Gives each handle type its own struct, so passing an HDC where an HWND is expected does not
// compile. The line that uses the macro supplies the closing semicolon.
#define DECLARE_QN_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__* name
DECLARE_QN_HANDLE(HWND);
DECLARE_QN_HANDLE(HINSTANCE);
DECLARE_QN_HANDLE(HDC);
DECLARE_QN_HANDLE(HBITMAP);
DECLARE_QN_HANDLE(HICON);
DECLARE_QN_HANDLE(HCURSOR);
DECLARE_QN_HANDLE(HMENU);
DECLARE_QN_HANDLE(HBRUSH);
DECLARE_QN_HANDLE(HFONT);
typedef void* HGDIOBJ;  // any GDI object, as under STRICT
// The same type as HINSTANCE, so the two mix without a cast.
typedef HINSTANCE HMODULE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#define WINAPI
#define CALLBACK
#define APIENTRY
#define __stdcall
#define __cdecl

// Casting through DWORD_PTR lets pointer-sized values in. For 0x00120034, LOWORD gives 0x0034 and
// HIWORD gives 0x0012.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// The low half comes first: MAKELONG(0x0034, 0x0012) is 0x00120034. The high half is shifted as an
// unsigned DWORD, so values from 0x8000 up do not overflow a signed int.
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// The DWORD cast stops a negative LONG from spreading its sign into the upper half of a 64-bit
// WPARAM; MAKELPARAM does the same.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
// Red sits in the lowest byte: RGB(1, 2, 3) is 0x030201. Each channel is cut to a byte, so 256
// becomes 0.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define ERROR_SUCCESS 0L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_NOT_SUPPORTED 50L

typedef struct tagPOINT { LONG x; LONG y; } POINT, *LPPOINT;
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT, *LPRECT;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE;

#define QN_HOST_EXPORT __attribute__((visibility("default")))
