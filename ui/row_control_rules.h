// Which of the selected row's controls make sense for the way the row is laid
// along the path. The rules are tables keyed by the row's "Distribution" and
// "DistributionType" (first matching row wins), with "Filling",
// "UseGeometryLinkPivot", "UseObjectSize" and "ProcessSplinesSeparately"
// applied on top. Nothing here touches a window: the row refresh applies
// the states (ui/row_control_refresh.h).
#pragma once
#include "win_types.h"

// What the rules read of the selected row.
struct QN_RowControlInputs {
    int Distribution = 0;
    int DistributionType = 0;
    int Filling = 0;
    int LinkPivot = 0;               // "UseGeometryLinkPivot"
    bool UseObjectSize = false;
    bool SplinesSeparately = false;  // "ProcessSplinesSeparately"
};

// Item 4 ("Linked") of the "DistributionType" combo box.
enum class QN_LinkedTypeItem { Unchanged, Absent, Present };

// How a rule switches a control: a window is enabled or disabled with
// EnableWindow, a host spinner with its own Enable; a shown control is shown
// or hidden instead.
enum class QN_ControlKind { Window, Spinner, Shown };

struct QN_RuleControl {
    int Id;
    QN_ControlKind Kind;
};

// One column of a rule table: a bit of a state mask and the controls it
// switches (one or two).
struct QN_RuleColumn {
    unsigned Bit;
    QN_ControlKind Kind;
    int Ids[2];
    int NumIds;
    bool ShowWithEnable;  // a disabled control of this column is also hidden
};

// The columns of the combo-box table and of the spinner table ("Geometry"
// label 1028 and check box 1632 included, as windows).
extern const QN_RuleColumn kRowComboColumns[];
extern const int kNumRowComboColumns;
extern const QN_RuleColumn kRowSpinnerColumns[];
extern const int kNumRowSpinnerColumns;

// The nine pivot buttons, in "PivotAlign" order.
extern const int kPivotButtonIds[9];
// The size controls of the Base Params rollout: on while "UseObjectSize" is
// off (the spinners enabled, "Lock Size" and the size reset shown).
extern const QN_RuleControl kSizeControls[];
extern const int kNumSizeControls;

struct QN_RowControlStates {
    unsigned Combos = 0;       // bits of kRowComboColumns that are on
    unsigned Spinners = 0;     // bits of kRowSpinnerColumns that are on
    QN_LinkedTypeItem LinkedTypeItem = QN_LinkedTypeItem::Unchanged;
    unsigned PivotButtons = 0;  // bit i: kPivotButtonIds[i] shown
    bool SizeControlsOn = true;
    const wchar_t* OffsetStartLabel = L"";  // label 1053
    const wchar_t* OffsetEndLabel = L"";    // label 1602
};

QN_RowControlStates ComputeRowControlStates(const QN_RowControlInputs& in);
