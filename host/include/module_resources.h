// The stand-in's resource loader. On Windows a module's string tables and
// dialog templates are part of its image; here the module's resource script
// is turned into a ResourceTable at build time and the module registers it
// for its instance handle when it attaches. LoadStringW and the dialog
// creation read the registered tables.
#pragma once
#include "win_types.h"

// One string of a STRINGTABLE.
struct ResourceString {
    UINT id;
    const wchar_t* text;
};

// One control of a dialog template (the CONTROL line's fields; the other
// control statements are written in the same form).
struct ResourceControl {
    const wchar_t* text;
    int id;
    const wchar_t* className;  // "Button", "Static", "Edit", "ComboBox", "SysListView32", custom classes ...
    DWORD style;
    int x, y, cx, cy;
    DWORD exStyle;
};

// A DIALOGEX template.
struct ResourceDialog {
    int id;
    int x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
    const wchar_t* caption;
    const wchar_t* fontName;
    int fontSize;
    const ResourceControl* controls;
    int numControls;
};

struct ResourceTable {
    const ResourceString* strings;
    int numStrings;
    const ResourceDialog* dialogs;
    int numDialogs;
};

extern "C" {
// Makes table the resources of module (replacing any earlier table of the
// module). The table must outlive the registration. FALSE for a null module
// or table.
QN_HOST_EXPORT BOOL RegisterModuleResources(HINSTANCE module, const ResourceTable* table);
QN_HOST_EXPORT void UnregisterModuleResources(HINSTANCE module);
// The dialog template with this ID of the module, or null.
QN_HOST_EXPORT const ResourceDialog* FindDialogTemplate(HINSTANCE module, int id);
// The string with this ID of the module, or null.
QN_HOST_EXPORT const wchar_t* FindResourceString(HINSTANCE module, UINT id);
}

// Resource IDs as the Win32 macros write them.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
