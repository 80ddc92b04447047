// What plug-ins asked of the host that leaves the process on a real host:
// script-engine commands, macro-recorder lines, the language-pack locale and
// thread-library-call switches of modules. Tests read and clear the records
// (ClearHostRecords).
#pragma once
#include <functional>
#include <vector>
#include "strclass.h"
#include "win_types.h"

class FPValue;

namespace qnhost {

struct ScriptCommand {
    MSTR text;
    int source;        // the MAXScript::ScriptSource value
    BOOL quietErrors;
    bool wantsResult;  // a result value was passed
    BOOL logQuietErrors;
};

QN_HOST_EXPORT const std::vector<ScriptCommand>& ScriptCommands();
QN_HOST_EXPORT void ClearScriptCommands();
// Answers the script engine gives: the handler sees each command (and the
// result value, when one was passed) and answers its success. Without a
// handler every command succeeds.
using ScriptHandler = std::function<BOOL(const MCHAR* text, FPValue* result)>;
QN_HOST_EXPORT void SetScriptHandler(ScriptHandler handler);

// The macro recorder's lines, in order, each as the listener would show it.
QN_HOST_EXPORT const std::vector<MSTR>& MacroRecorderLines();
QN_HOST_EXPORT void ClearMacroRecorder();

// Modules that selected the language-pack locale, and modules that switched
// off their thread attach/detach calls, in call order.
QN_HOST_EXPORT const std::vector<HINSTANCE>& LanguagePackLocaleCalls();
QN_HOST_EXPORT const std::vector<HMODULE>& ThreadLibraryCallsDisabled();

// Message boxes shown, in order (MessageBoxW answers IDOK to each).
struct MessageBoxRecord {
    HWND owner;
    MSTR text;
    MSTR caption;
    UINT style;
};
QN_HOST_EXPORT const std::vector<MessageBoxRecord>& MessageBoxes();
QN_HOST_EXPORT void ClearMessageBoxes();

// The millisecond clock behind GetTickCount. While set, GetTickCount answers
// ms (the 32-bit value, so tests can step over a wrap-around) until the
// clock is set again or released back to the monotonic clock.
QN_HOST_EXPORT void SetTickCount(DWORD ms);
QN_HOST_EXPORT void ReleaseTickCount();

// Clears every record above, the script handler and the clock setting.
QN_HOST_EXPORT void ClearHostRecords();

// Requests of the plug-in's dialogs: pages opened with ShellExecuteW and
// cursor loads, in call order (null texts are recorded as empty).
// ClearUIRecords empties both.
struct ShellExecuteRecord {
    HWND owner;
    MSTR verb, file;
    bool hasParameters, hasDirectory;
    int showCmd;
};
struct CursorLoadRecord {
    HINSTANCE module;
    ULONG_PTR id;  // the resource ID (0 for a named cursor)
};
QN_HOST_EXPORT const std::vector<ShellExecuteRecord>& ShellExecutes();
QN_HOST_EXPORT const std::vector<CursorLoadRecord>& CursorLoads();
QN_HOST_EXPORT void ClearUIRecords();
QN_HOST_EXPORT void RecordShellExecute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* params,
                                       const wchar_t* dir, int showCmd);
QN_HOST_EXPORT void RecordCursorLoad(HINSTANCE module, const wchar_t* name);

}  // namespace qnhost
