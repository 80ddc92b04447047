// Recorders of what leaves the process on a real host: the script engine,
// the macro recorder, the language-pack locale and the thread-library-call
// switch of modules.
#include "host_records.h"

#include <cstdarg>
#include <cwctype>
#include <mutex>

#include "inode.h"
#include "languagepack.h"
#include "macrorec.h"
#include "maxscript/maxscript.h"
#include "point3.h"
#include "win_kernel32.h"
#include "win_user32.h"

namespace {

// Stores what callers ask of the script engine, the macro recorder and a few system functions, and
// answers them without carrying the requests out. Everything except the recorder's enable count
// sits in one shared struct, and the functions that write it lock its mutex. The qnhost functions
// read the lists back and clear them. The readers return references to the live lists without
// locking, so they should be used while no other thread is recording, and a reference shows later
// additions and clears.
struct Records {
    std::mutex mutex;
    std::vector<qnhost::ScriptCommand> scripts;
    qnhost::ScriptHandler handler;
    std::vector<MSTR> macroLines;
    std::vector<HINSTANCE> localeCalls;
    std::vector<HMODULE> threadCallsOff;
    std::vector<qnhost::MessageBoxRecord> boxes;
    HWND focus = nullptr;
};

Records& R() {
    // Built on first use, so a call made during another file's static initialisation finds it
    // ready.
    static Records r;
    return r;
}

// True for names that can follow $ without quotes: letters, digits and underscores, with no digit
// first. Box_01 passes; My Box, 2nd and an empty or null name do not.
bool PlainName(const MCHAR* s) {
    if (!s || !*s) return false;
    if (std::iswdigit((wint_t)*s)) return false;
    for (; *s; ++s)
        if (!std::iswalnum((wint_t)*s) && *s != L'_') return false;
    return true;
}

MSTR Quoted(const MCHAR* s) {
    std::wstring out = L"\"";
    for (; s && *s; ++s) {
        // Quotes and backslashes get a backslash in front, so a"b becomes "a\"b". A null string
        // gives an empty pair of quotes.
        if (*s == L'"' || *s == L'\\') out += L'\\';
        out += *s;
    }
    out += L'"';
    return MSTR(out);
}

// Keeps up to six significant digits and no trailing zeros: 2.0 is written as 2.
MSTR Number(double v) {
    MSTR s;
    s.printf(L"%g", v);
    return s;
}

// A node named Box01 gives $Box01 and one named My Box gives $'My Box'. Other targets give their
// class name in angle brackets, and null gives undefined.
MSTR RefTargetText(ReferenceTarget* r) {
    if (!r) return MSTR(L"undefined");
    if (r->SuperClassID() == BASENODE_CLASS_ID) {
        const MCHAR* name = static_cast<INode*>(r)->GetName();
        if (PlainName(name)) return MSTR(L"$") + MSTR(name);
        std::wstring out = L"$'";
        for (const MCHAR* c = name; c && *c; ++c) {
            if (*c == L'\'' || *c == L'\\') out += L'\\';
            out += *c;
        }
        out += L'\'';
        return MSTR(out);
    }
    MSTR cls;
    r->GetClassName(cls, false);
    return MSTR(L"<") + cls + MSTR(L">");
}

// Reads one value of the given type; false for a type it does not know.
bool ArgText(int type, va_list& ap, MSTR& out) {
    // The list is passed by reference, so each read moves the caller's position on. The type read
    // must match what was passed: a float arrives as a double, and a point as a pointer.
    switch (type) {
        case mr_int: out = Number(va_arg(ap, int)); return true;
        case mr_bool: out = va_arg(ap, int) ? L"true" : L"false"; return true;
        case mr_float: out = Number(va_arg(ap, double)); return true;
        case mr_string: out = Quoted(va_arg(ap, const MCHAR*)); return true;
        case mr_name: out = MSTR(L"#") + MSTR(va_arg(ap, const MCHAR*)); return true;
        case mr_varname: out = MSTR(va_arg(ap, const MCHAR*)); return true;
        case mr_point3: {
            const Point3* p = va_arg(ap, const Point3*);
            if (!p) {
                out = L"undefined";
            } else {
                out = MSTR(L"[") + Number(p->x) + MSTR(L",") + Number(p->y) + MSTR(L",") + Number(p->z) + MSTR(L"]");
            }
            return true;
        }
        case mr_reftarg: out = RefTargetText(va_arg(ap, ReferenceTarget*)); return true;
        // The size of an unknown argument is not known, so nothing after it can be read either and
        // the caller has to stop.
        default: return false;
    }
}

class HostMacroRecorder : public MacroRecorder {
public:
    void FunctionCall(const MCHAR* op_name, int arg_count, int keyarg_count, ...) override {
        if (!Enabled()) return;
        MSTR line(op_name);
        va_list ap;
        va_start(ap, keyarg_count);
        bool ok = true;
        // Plain arguments come as pairs of type and value, keyword arguments as name, type and
        // value. For example, move with a node Box01 and a point 1, 0, 0 gives: move $Box01
        // [1,0,0].
        for (int i = 0; ok && i < arg_count; ++i) {
            MSTR text;
            ok = ArgText(va_arg(ap, int), ap, text);
            if (ok) line += MSTR(L" ") + text;
        }
        for (int i = 0; ok && i < keyarg_count; ++i) {
            const MCHAR* key = va_arg(ap, const MCHAR*);
            MSTR text;
            ok = ArgText(va_arg(ap, int), ap, text);
            if (ok) line += MSTR(L" ") + MSTR(key) + MSTR(L":") + text;
        }
        va_end(ap);
        // The arguments read so far stay in the line, and the mark shows that the rest is missing.
        if (!ok) line += L" -- unreadable argument";
        // Without any arguments the parentheses make the line a call instead of a bare name.
        if (arg_count <= 0 && keyarg_count <= 0) line += L"()";
        Add(line);
    }
    void ScriptString(const MCHAR* s) override {
        if (Enabled()) Add(MSTR(s));
    }
    // Nothing to do: lines are stored as soon as they arrive.
    void EmitScript() override {}
    void Enable() override {
        // Calls to Disable nest, and each needs its own Enable; an extra Enable is ignored.
        // Clearing the records does not change this count.
        if (disabled_ > 0) --disabled_;
    }
    void Disable() override { ++disabled_; }
    BOOL Enabled() override { return disabled_ == 0; }

private:
    void Add(const MSTR& line) {
        std::lock_guard<std::mutex> lock(R().mutex);
        R().macroLines.push_back(line);
    }
    int disabled_ = 0;
};

HostMacroRecorder g_macroRecorder;

}  // namespace

MacroRecorder* macroRecorder = &g_macroRecorder;

BOOL ExecuteMAXScriptScript(const MCHAR* s, MAXScript::ScriptSource scriptSource, BOOL quietErrors, FPValue* fpv,
                            BOOL logQuietErrors) {
    qnhost::ScriptHandler handler;
    {
        std::lock_guard<std::mutex> lock(R().mutex);
        R().scripts.push_back({MSTR(s), (int)scriptSource, quietErrors, fpv != nullptr, logQuietErrors});
        // The handler is copied and then called outside the lock, so it may run scripts or read
        // and clear records itself; the mutex is not recursive. Without a handler the call answers
        // TRUE and leaves fpv untouched.
        handler = R().handler;
    }
    return handler ? handler(s, fpv) : TRUE;
}

namespace MaxSDK {
namespace Util {
void UseLanguagePackLocale(HINSTANCE module) {
    std::lock_guard<std::mutex> lock(R().mutex);
    R().localeCalls.push_back(module);
}
}  // namespace Util
}  // namespace MaxSDK

extern "C" BOOL WINAPI DisableThreadLibraryCalls(HMODULE module) {
    if (!module) return FALSE;
    std::lock_guard<std::mutex> lock(R().mutex);
    R().threadCallsOff.push_back(module);
    return TRUE;
}

// Shows no box and does not wait. The answer is IDOK whatever buttons the style asks for.
extern "C" int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) {
    std::lock_guard<std::mutex> lock(R().mutex);
    R().boxes.push_back({owner, MSTR(text), MSTR(caption), style});
    return IDOK;
}

extern "C" HWND WINAPI SetFocus(HWND wnd) {
    std::lock_guard<std::mutex> lock(R().mutex);
    // As with the system function, the caller gets the window that had the focus before.
    HWND old = R().focus;
    R().focus = wnd;
    return old;
}

extern "C" HWND WINAPI GetFocus() {
    std::lock_guard<std::mutex> lock(R().mutex);
    return R().focus;
}

namespace qnhost {

const std::vector<MessageBoxRecord>& MessageBoxes() { return R().boxes; }
void ClearMessageBoxes() {
    std::lock_guard<std::mutex> lock(R().mutex);
    R().boxes.clear();
}

const std::vector<ScriptCommand>& ScriptCommands() { return R().scripts; }
void ClearScriptCommands() {
    std::lock_guard<std::mutex> lock(R().mutex);
    R().scripts.clear();
}
// An empty handler brings back the plain TRUE answer. A script already running goes on with its
// own copy of the old one.
void SetScriptHandler(ScriptHandler handler) {
    std::lock_guard<std::mutex> lock(R().mutex);
    R().handler = std::move(handler);
}
const std::vector<MSTR>& MacroRecorderLines() { return R().macroLines; }
void ClearMacroRecorder() {
    std::lock_guard<std::mutex> lock(R().mutex);
    R().macroLines.clear();
}
const std::vector<HINSTANCE>& LanguagePackLocaleCalls() { return R().localeCalls; }
const std::vector<HMODULE>& ThreadLibraryCallsDisabled() { return R().threadCallsOff; }

void ClearHostRecords() {
    std::lock_guard<std::mutex> lock(R().mutex);
    R().scripts.clear();
    R().handler = nullptr;
    R().macroLines.clear();
    R().localeCalls.clear();
    R().threadCallsOff.clear();
    R().boxes.clear();
    R().focus = nullptr;
    // The lock is still held here, so ReleaseTickCount must not call anything that takes the same
    // mutex.
    ReleaseTickCount();
}

}  // namespace qnhost
