// The host's custom controls as views on the window model: each Get makes a
// small handle object over the control's window, Release deletes it. A
// handle whose window is gone does nothing.
#include <algorithm>
#include <cwchar>

#include "custcont.h"
#include "window_model.h"

using qnhost::FindWindowState;
using qnhost::WindowState;

namespace {

// Holds just the window handle and looks the state up again on each call. Two views of one window
// therefore share text, value and flags, and a view may outlive its window: setters then do
// nothing and getters answer a default.
template <class Base>
class ControlView : public Base {
public:
    explicit ControlView(HWND h) : hwnd_(h) {}
    HWND GetHwnd() override { return hwnd_; }
    BOOL IsEnabled() override {
        WindowState* w = State();
        return w && w->enabled ? TRUE : FALSE;
    }
    void Enable(BOOL onOff) override {
        if (WindowState* w = State()) w->enabled = onOff != FALSE;
    }

protected:
    WindowState* State() { return FindWindowState(hwnd_); }
    HWND hwnd_;
};

class CustButton : public ControlView<ICustButton> {
public:
    using ControlView::ControlView;
    void SetText(const MCHAR* text) override {
        if (WindowState* w = State()) w->text = text ? text : L"";
    }
    void GetText(MCHAR* text, int ct) override {
        WindowState* w = State();
        // A missing window is copied out as an empty string.
        qnhost::CopyTextOut(w ? w->text : std::wstring(), text, ct);
    }
    void SetType(CustButType type) override {
        if (WindowState* w = State()) w->buttonType = type;
    }
    CustButType GetType() override {
        WindowState* w = State();
        // Any stored type other than CBT_CHECK reads back as a push button.
        return w && w->buttonType == CBT_CHECK ? CBT_CHECK : CBT_PUSH;
    }
    void SetCheck(BOOL checked) override {
        if (WindowState* w = State()) w->check = checked ? 1 : 0;
    }
    BOOL IsChecked() override {
        WindowState* w = State();
        return w && w->check ? TRUE : FALSE;
    }
    void SetHighlightColor(COLORREF clr) override {
        if (WindowState* w = State()) w->highlight = clr;
    }
    COLORREF GetHighlightColor() override {
        WindowState* w = State();
        return w ? w->highlight : 0;
    }
    void SetTooltip(bool onOff, const MCHAR* text) override {
        // Turning the tooltip off discards its text, so turning it on again needs the text once
        // more.
        if (WindowState* w = State()) w->tooltip = onOff && text ? text : L"";
    }
};

class Spinner : public ControlView<ISpinnerControl> {
public:
    using ControlView::ControlView;
    float GetFVal() override {
        WindowState* w = State();
        return w ? w->spinnerValue : 0.0f;
    }
    // Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3. A
    // plain cast would give 2 and -2.
    int GetIVal() override { return (int)(GetFVal() + (GetFVal() < 0 ? -0.5f : 0.5f)); }
    void SetValue(float v, int notify) override { Store(v, notify); }
    void SetValue(int v, int notify) override { Store((float)v, notify); }
    void SetLimits(float lo, float hi, int limitCurValue) override {
        WindowState* w = State();
        if (!w) return;
        w->spinnerMin = lo;
        w->spinnerMax = hi;
        // std::clamp needs its upper bound to be at least the lower one, hence the max: limits 10
        // and 5 pin the value to 10. Without limitCurValue the old value may stay outside the
        // limits until the next SetValue.
        if (limitCurValue) w->spinnerValue = std::clamp(w->spinnerValue, lo, std::max(lo, hi));
    }

private:
    void Store(float v, int notify) {
        WindowState* w = State();
        if (!w) return;
        // Stored before the parent is told, so a handler that asks for the value gets the new,
        // clamped one.
        w->spinnerValue = std::clamp(v, w->spinnerMin, std::max(w->spinnerMin, w->spinnerMax));
        if (notify && w->parent) {
            const HWND parent = w->parent;
            // The low word carries the control ID and the LPARAM this view as an ISpinnerControl
            // pointer, the type a handler must cast back to. The handler may change the window
            // model, so w must not be used after this call.
            SendMessageW(parent, CC_SPINNER_CHANGE, MAKEWPARAM(w->controlId, 0), (LPARAM)(ISpinnerControl*)this);
        }
    }
};

class CustEdit : public ControlView<ICustEdit> {
public:
    using ControlView::ControlView;
    void GetText(MCHAR* text, int ct) override {
        WindowState* w = State();
        qnhost::CopyTextOut(w ? w->text : std::wstring(), text, ct);
    }
    void SetText(const MCHAR* text) override {
        if (WindowState* w = State()) w->text = text ? text : L"";
    }
};

// False for a dead handle as well as for a window of another class, so the Get functions below
// answer null in both cases.
bool IsOfClass(HWND h, const wchar_t* cls) {
    WindowState* w = FindWindowState(h);
    return w && qnhost::ClassIs(*w, cls);
}

}  // namespace

// Each successful call makes a new view that the caller must hand to the matching Release; this
// frees the view and leaves the window in place.
ICustButton* GetICustButton(HWND hCtrl) { return IsOfClass(hCtrl, L"CustButton") ? new CustButton(hCtrl) : nullptr; }
// Deleting null does nothing, so the result of a failed Get may be passed here.
void ReleaseICustButton(ICustButton* btn) { delete btn; }
ISpinnerControl* GetISpinner(HWND hCtrl) { return IsOfClass(hCtrl, L"SpinnerControl") ? new Spinner(hCtrl) : nullptr; }
void ReleaseISpinner(ISpinnerControl* spin) { delete spin; }
ICustEdit* GetICustEdit(HWND hCtrl) { return IsOfClass(hCtrl, L"CustEdit") ? new CustEdit(hCtrl) : nullptr; }
void ReleaseICustEdit(ICustEdit* edit) { delete edit; }
