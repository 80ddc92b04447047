// The module's string loader.
#include "quarnel_morlex.h"

namespace {
MCHAR g_stringBuffer[256];
}

const MCHAR* GetString(int id) {
    if (!hInstance) return nullptr;
    // The size is passed in characters, not bytes. A result of 0 means no text was loaded.
    if (LoadStringW(hInstance, (UINT)id, g_stringBuffer, (int)(sizeof(g_stringBuffer) / sizeof(g_stringBuffer[0]))) <= 0)
        return nullptr;
    return g_stringBuffer;
}
