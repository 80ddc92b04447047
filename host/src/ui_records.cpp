// Recorders of the dialogs' requests that leave the process on a real host:
// opened pages and cursor loads.
#include "host_records.h"
#include "module_resources.h"

namespace qnhost {
namespace {

struct UIRecords {
    std::vector<ShellExecuteRecord> shell;
    std::vector<CursorLoadRecord> cursors;
};

UIRecords& R() {
    static UIRecords r;
    return r;
}

MSTR Text(const wchar_t* s) { return MSTR(s ? s : L""); }

}  // namespace

const std::vector<ShellExecuteRecord>& ShellExecutes() { return R().shell; }
const std::vector<CursorLoadRecord>& CursorLoads() { return R().cursors; }

void ClearUIRecords() {
    R().shell.clear();
    R().cursors.clear();
}

void RecordShellExecute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* params,
                        const wchar_t* dir, int showCmd) {
    R().shell.push_back({owner, Text(verb), Text(file), params != nullptr, dir != nullptr, showCmd});
}

void RecordCursorLoad(HINSTANCE module, const wchar_t* name) {
    R().cursors.push_back({module, IS_INTRESOURCE(name) ? (ULONG_PTR)name : (ULONG_PTR)0});
}

}  // namespace qnhost
