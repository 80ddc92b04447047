// The host's custom controls: buttons that can act as check buttons with a
// highlight colour and a tooltip, spinners and edit fields. A dialog's
// control of the matching class ("CustButton", "SpinnerControl",
// "CustEdit") is fetched with its Get function and released with the Release
// function; the Get functions answer null for a missing window or a control
// of another class. A custom button click sends WM_COMMAND (BN_CLICKED) to
// the dialog; a spinner change sends CC_SPINNER_CHANGE with the spinner as
// lParam.
#pragma once
#include "maxheap.h"
#include "strclass.h"
#include "win_types.h"

enum CustButType { CBT_PUSH = 0, CBT_CHECK = 1 };

#define CC_SPINNER_CHANGE 0x0658
#define CC_SPINNER_BUTTONDOWN 0x0659
#define CC_SPINNER_BUTTONUP 0x065A

class ICustomControl : public MaxHeapOperators {
public:
    virtual ~ICustomControl() = default;
    virtual HWND GetHwnd() = 0;
    virtual BOOL IsEnabled() = 0;
    virtual void Enable(BOOL onOff = TRUE) = 0;
    virtual void Disable() { Enable(FALSE); }
};

class ICustButton : public ICustomControl {
public:
    virtual void SetText(const MCHAR* text) = 0;
    virtual void GetText(MCHAR* text, int ct) = 0;
    virtual void SetType(CustButType type) = 0;
    virtual CustButType GetType() = 0;
    virtual void SetCheck(BOOL checked) = 0;
    virtual BOOL IsChecked() = 0;
    virtual void SetHighlightColor(COLORREF clr) = 0;
    virtual COLORREF GetHighlightColor() = 0;
    virtual void SetTooltip(bool onOff, const MCHAR* text) = 0;
};

class ISpinnerControl : public ICustomControl {
public:
    virtual float GetFVal() = 0;
    virtual int GetIVal() = 0;
    virtual void SetValue(float v, int notify) = 0;
    virtual void SetValue(int v, int notify) = 0;
    virtual void SetLimits(float min, float max, int limitCurValue = TRUE) = 0;
};

class ICustEdit : public ICustomControl {
public:
    virtual void GetText(MCHAR* text, int ct) = 0;
    virtual void SetText(const MCHAR* text) = 0;
};

QN_HOST_EXPORT ICustButton* GetICustButton(HWND hCtrl);
QN_HOST_EXPORT void ReleaseICustButton(ICustButton* btn);
QN_HOST_EXPORT ISpinnerControl* GetISpinner(HWND hCtrl);
QN_HOST_EXPORT void ReleaseISpinner(ISpinnerControl* spin);
QN_HOST_EXPORT ICustEdit* GetICustEdit(HWND hCtrl);
QN_HOST_EXPORT void ReleaseICustEdit(ICustEdit* edit);
