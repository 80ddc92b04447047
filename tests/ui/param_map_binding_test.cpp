// The parameter maps both ways: a value changed by code, by undo or redo,
// or by loading another row into the proxies shows in its bound control
// without the dialog hearing of it; a control edit is stored through the
// parameter's accessor before the rollout's procedure sees the message.
#include <gtest/gtest.h>

#include <vector>

#include "custcont.h"
#include "hold.h"
#include "object/params_block.h"
#include "ui/rollup_fixture.h"

namespace {

using uitest::RollupScene;

// Stands in for the Update rollout's procedure for as long as it lives and
// records what reaches the rollout, with "AutoUpdate" as the block held it
// at each command.
struct RecordingUpdateProc : QN_RollupDlgProc {
    struct Message {
        UINT msg;
        int id;
        int autoUpdate;
    };
    std::vector<Message> seen;
    QN_RollupDlgProc* original = nullptr;

    RecordingUpdateProc() {
        uitest::ModuleInstance();  // the module registers its own procedures first
        original = GetRollupDlgProc(QN_ROLLOUT_UPDATE);
        RegisterRollupDlgProc(QN_ROLLOUT_UPDATE, this);
    }
    ~RecordingUpdateProc() override { RegisterRollupDlgProc(QN_ROLLOUT_UPDATE, original); }
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND, UINT msg, WPARAM wParam, LPARAM) override {
        if (msg != WM_COMMAND && msg != CC_SPINNER_CHANGE) return 0;
        int v = -1;
        Interval iv = FOREVER;
        map->GetParamBlock()->GetValue(pb_AutoUpdate, t, v, iv);
        seen.push_back({msg, (int)LOWORD(wParam), v});
        return 0;
    }
};

struct MapScene : RollupScene {
    MapScene() {
        AddRows(2);
        // Row 0 and row 1 differ in every setting the cases read.
        pb()->SetValue(QN_ROW_TAB(pb_RotationX), 0, 10.0f, 0);
        pb()->SetValue(QN_ROW_TAB(pb_RotationX), 0, 70.0f, 1);
        pb()->SetValue(QN_ROW_TAB(pb_AlignType), 0, 0, 0);
        pb()->SetValue(QN_ROW_TAB(pb_AlignType), 0, 1, 1);
        obj->SetSelection(0);
        pb()->SetValue(pb_AutoUpdate, 0, 0);
    }
    float Spinner(int templ, int id) { return ui.Read(templ, id).spinnerValue; }
};

TEST(ParamMaps, ValuesChangedByCodeUndoOrRedoShowInTheirControls) {
    struct Case {
        const char* what;
        int templ, control;
        ParamID id;
        float from, to;  // the value shown before and after
        bool isFloat;
    };
    const Case cases[] = {
        {"check box", IDD_UPDATE, IDC_1050, pb_AutoUpdate, 0, 1, false},
        {"spinner", IDD_BASE_PARAMS, 1497, pb_RotationX, 10, 35, true},
        {"combo box", IDD_PARAMS, 1043, pb_AlignType, 0, 1, false},
    };
    for (const Case& c : cases) {
        MapScene s;
        s.Open();
        auto shown = [&] {
            const qnhost::WindowInfo w = s.ui.Read(c.templ, c.control);
            if (c.isFloat) return w.spinnerValue;
            return (float)(w.className == L"ComboBox" ? w.curSel : w.check);
        };
        ASSERT_EQ(shown(), c.from) << c.what;
        theHold.Begin();
        if (c.isFloat) s.pb()->SetValue(c.id, 0, c.to);
        else s.pb()->SetValue(c.id, 0, (int)c.to);
        theHold.Accept(L"edit");
        EXPECT_EQ(shown(), c.to) << c.what;
        ASSERT_TRUE(s.session.Undo());
        EXPECT_EQ(shown(), c.from) << c.what << " undo";
        ASSERT_TRUE(s.session.Redo());
        EXPECT_EQ(shown(), c.to) << c.what << " redo";
        // Also while the block's change messages are off.
        s.pb()->EnableNotifications(FALSE);
        if (c.isFloat) s.pb()->SetValue(c.id, 0, c.from);
        else s.pb()->SetValue(c.id, 0, (int)c.from);
        s.pb()->EnableNotifications(TRUE);
        EXPECT_EQ(shown(), c.from) << c.what << " notifications off";
    }
}

TEST(ParamMaps, SelectingAnotherRowShowsItsSettings) {
    MapScene s;
    s.Open();
    ASSERT_EQ(s.Spinner(IDD_BASE_PARAMS, 1497), 10.0f);
    s.obj->SetSelection(1);
    EXPECT_EQ(s.Spinner(IDD_BASE_PARAMS, 1497), 70.0f);
    EXPECT_EQ(s.ui.Read(IDD_PARAMS, 1043).curSel, 1);
}

TEST(ParamMaps, AControlEditIsStoredThroughTheAccessorBeforeTheProcedureAndNotEchoed) {
    RecordingUpdateProc proc;  // outlives the scene, which unbinds it when it closes
    MapScene s;
    s.Open();
    ASSERT_TRUE(s.ui.Click(IDD_UPDATE, IDC_1050));
    ASSERT_EQ(proc.seen.size(), 1u) << "the control's one command, nothing echoed back";
    EXPECT_EQ(proc.seen[0].id, IDC_1050);
    EXPECT_EQ(proc.seen[0].autoUpdate, 1) << "stored before the procedure ran";
    // A change by code shows in the check box and sends the rollout nothing.
    s.pb()->SetValue(pb_AutoUpdate, 0, 0);
    EXPECT_EQ(s.ui.Read(IDD_UPDATE, IDC_1050).check, 0);
    EXPECT_EQ(proc.seen.size(), 1u);
    // A proxy spinner's edit goes through the accessor into the selected
    // row's entry.
    ASSERT_TRUE(s.ui.SetSpinner(IDD_BASE_PARAMS, 1497, 42.0f));
    EXPECT_EQ(s.pb()->GetFloat(QN_ROW_TAB(pb_RotationX), 0, 0), 42.0f);
    EXPECT_EQ(s.pb()->GetFloat(QN_ROW_TAB(pb_RotationX), 0, 1), 70.0f);
    EXPECT_EQ(s.Spinner(IDD_BASE_PARAMS, 1497), 42.0f);
}

}  // namespace
