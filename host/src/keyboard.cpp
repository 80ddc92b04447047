// Key state for GetAsyncKeyState, set by the application face.
#include "host_input.h"
#include "windows.h"
#include <array>
#include <mutex>

namespace {
// The lock guards both arrays, which are indexed by key code.
struct KeyState {
    std::mutex lock;
    std::array<bool, 256> down{};
    std::array<bool, 256> pressedSinceCall{};
};
KeyState& keys() {
    static KeyState k;
    return k;
}
}  // namespace

// The high bit tells that the key is down, the low bit that it went down since the last query.
// Reading clears the low bit: a quick tap between two polls returns 1, then 0.
extern "C" SHORT WINAPI GetAsyncKeyState(int vKey) {
    if (vKey < 0 || vKey > 255) return 0;
    KeyState& k = keys();
    std::lock_guard<std::mutex> g(k.lock);
    SHORT r = (SHORT)((k.down[(size_t)vKey] ? 0x8000 : 0) | (k.pressedSinceCall[(size_t)vKey] ? 1 : 0));
    k.pressedSinceCall[(size_t)vKey] = false;
    return r;
}

namespace qnhost {
void SetKeyDown(int vKey, bool down) {
    if (vKey < 0 || vKey > 255) return;
    KeyState& k = keys();
    std::lock_guard<std::mutex> g(k.lock);
    // A repeated "down" for a held key is not a new press.
    if (down && !k.down[(size_t)vKey]) k.pressedSinceCall[(size_t)vKey] = true;
    k.down[(size_t)vKey] = down;
}
void ReleaseAllKeys() {
    KeyState& k = keys();
    std::lock_guard<std::mutex> g(k.lock);
    k.down.fill(false);
    k.pressedSinceCall.fill(false);
}
}  // namespace qnhost
