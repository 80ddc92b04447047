// The resource loader: registered tables per module, LoadStringW.
#include "module_resources.h"

#include <cwchar>
#include <map>
#include <mutex>

#include "win_user32.h"

namespace {

// Keeps one resource table per module and answers dialog and string lookups from it. The mutex
// guards the map alone: TableOf releases it before the finders walk the table, so a registered
// table must stay alive and unchanged while lookups can reach it.
std::mutex g_mutex;

std::map<HINSTANCE, const ResourceTable*>& Tables() {
    static std::map<HINSTANCE, const ResourceTable*> tables;
    return tables;
}

const ResourceTable* TableOf(HINSTANCE module) {
    if (!module) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Tables().find(module);
    return it == Tables().end() ? nullptr : it->second;
}

}  // namespace

extern "C" {

BOOL RegisterModuleResources(HINSTANCE module, const ResourceTable* table) {
    if (!module || !table) return FALSE;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Stores the pointer, not a copy; registering a module again replaces its table.
    Tables()[module] = table;
    return TRUE;
}

void UnregisterModuleResources(HINSTANCE module) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Tables().erase(module);
}

const ResourceDialog* FindDialogTemplate(HINSTANCE module, int id) {
    const ResourceTable* t = TableOf(module);
    if (!t || !t->dialogs) return nullptr;
    for (int i = 0; i < t->numDialogs; ++i)
        if (t->dialogs[i].id == id) return &t->dialogs[i];
    return nullptr;
}

const wchar_t* FindResourceString(HINSTANCE module, UINT id) {
    const ResourceTable* t = TableOf(module);
    if (!t || !t->strings) return nullptr;
    for (int i = 0; i < t->numStrings; ++i)
        if (t->strings[i].id == id) return t->strings[i].text;
    return nullptr;
}

int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer || cchBufferMax < 0) return 0;
    const wchar_t* text = FindResourceString(hInstance, uID);
    const size_t len = text ? std::wcslen(text) : 0;
    // With size 0 the buffer is treated as a pointer variable and receives the address of the
    // stored text, so it must have room for a pointer.
    if (cchBufferMax == 0) {
        *reinterpret_cast<const wchar_t**>(lpBuffer) = len ? text : nullptr;
        return (int)len;
    }
    // One place is kept for the terminator: a 4-character text in a buffer of 3 copies 2
    // characters and returns 2.
    size_t n = len < (size_t)(cchBufferMax - 1) ? len : (size_t)(cchBufferMax - 1);
    if (n) std::wmemcpy(lpBuffer, text, n);
    lpBuffer[n] = L'\0';
    return (int)n;
}

}  // extern "C"
