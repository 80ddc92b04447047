// The path label of the Params rollout; there is nothing to refresh while
// the rollout does not exist.
#include <string>

#include "object/quarnel_molding_object.h"
#include "resources/resource.h"
#include "windows.h"

namespace {

std::wstring WindowText(HWND wnd) {
    const int len = GetWindowTextLengthW(wnd);
    if (len <= 0) return {};
    std::wstring text((size_t)len + 1, L'\0');
    const int got = GetWindowTextW(wnd, text.data(), len + 1);
    text.resize((size_t)(got > 0 ? got : 0));
    return text;
}

}  // namespace

void QuarnelMoldingObject::UpdatePathLabel() {
    if (!ParamsWnd) return;
    HWND label = GetDlgItem(ParamsWnd, IDC_1036);
    INode* path = IsInvalidPtr(PathNode) ? nullptr : PathNode;
    const MCHAR* name = path ? path->GetName() : L"no path selected";
    const std::wstring text = name ? name : L"";
    // Names are not unique: a different path node of the same name has
    // other selection sets, so the node counts as well as the text.
    const ULONG handle = path ? path->GetHandle() : 0;
    if (text == WindowText(label) && handle == LabelledPathHandle) return;
    LabelledPathHandle = handle;
    if (path) {
        EvalPathShape(0);
        FillSelectionSetCombo();
    }
    SetWindowTextW(label, text.c_str());
}
