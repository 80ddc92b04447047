// The rollouts' frame: which panels show while the object is created and
// after, the node buttons by command-panel mode, the small Update, About
// and Advanced rollouts, and the shared control routines.
#include <gtest/gtest.h>

#include "custcont.h"
#include "object/params_block.h"
#include "ui/dlg_controls.h"
#include "ui/rollup_fixture.h"
#include "ui/small_rollout_dlg_procs.h"

namespace {

using uitest::RollupScene;

// The two visibility tests walk this table and look each panel up by its template, so a rollout
// left out of it would go unchecked there.
constexpr int kRolloutTemplates[] = {IDD_HOWTO, IDD_BASE_PARAMS, IDD_PARAMS, IDD_ADVANCED, IDD_UPDATE, IDD_ABOUT};

// Reads at time 0. The result starts at 0, so a read that fails looks the same as a stored 0; the
// interval starts at FOREVER because GetValue narrows the one it is given.
int ReadInt(IParamBlock2* pb, ParamID id) {
    int v = 0;
    Interval iv = FOREVER;
    pb->GetValue(id, 0, v, iv);
    return v;
}

TEST(RolloutFramework, WhileCreatedOnlyTheHowToAndAboutPanelsShow) {
    RollupScene s;
    s.Open(BEGIN_EDIT_CREATE);
    // A negative size marks an object still being created. Without it the expectations below would
    // be those of a finished object, for which 0 already counts as created.
    ASSERT_LT(s.obj->DummySize, 0.0f);
    for (int t : kRolloutTemplates) {
        const auto p = s.ui.Panel(t);
        // Stops at a panel that was not found, since its hidden and open states would then say
        // nothing.
        ASSERT_GE(p.index, 0) << t;
        const bool visible = t == IDD_HOWTO || t == IDD_ABOUT;
        EXPECT_EQ(p.hidden, !visible) << t;
        EXPECT_EQ(p.open, visible) << t;
    }
    // The rollup window has a hidden state of its own, apart from those of its panels.
    EXPECT_FALSE(qnhost::GetCommandPanelRollupState().hidden);
}

TEST(RolloutFramework, WhileCreatedUnsetVersionsAreStamped) {
    struct Case {
        int dataVersion, modelVersion;
        int wantData, wantModel, wantLink;
    };
    // An unset data version (-1) is stamped and links the object to the
    // spline; the data version a new object has (-2) is left alone.
    const Case cases[] = {{-1, -1, QN_PARAMS_BLOCK_VERSION, QN_PARAMS_BLOCK_VERSION, 1},
                          {-2, -1, -2, QN_PARAMS_BLOCK_VERSION, 0},
                          {-2, 7, -2, 7, 0}};
    // The second case shows that filling in the model version does not set the link: only the data
    // version's -1 does. The third shows that a version already present, 7, survives.
    for (const Case& c : cases) {
        RollupScene s;
        s.pb()->SetValue(pb_DataVersion, 0, c.dataVersion);
        s.pb()->SetValue(pb_ModelVersion, 0, c.modelVersion);
        // Cleared before opening, so that a 1 read back can only have come from the stamping.
        s.pb()->SetValue(pb_LinkToSpline, 0, 0);
        s.Open(BEGIN_EDIT_CREATE);
        EXPECT_EQ(ReadInt(s.pb(), pb_DataVersion), c.wantData) << c.dataVersion;
        EXPECT_EQ(ReadInt(s.pb(), pb_ModelVersion), c.wantModel) << c.modelVersion;
        EXPECT_EQ(ReadInt(s.pb(), pb_LinkToSpline), c.wantLink) << c.dataVersion;
    }
    // Once created nothing is stamped.
    RollupScene s;
    s.pb()->SetValue(pb_ModelVersion, 0, -1);
    s.Open();
    EXPECT_EQ(ReadInt(s.pb(), pb_ModelVersion), -1);
}

TEST(RolloutFramework, OnceCreatedEveryPanelShowsOpenAndHowToHides) {
    // 0.0f is the boundary: the smallest size that counts as created.
    for (float size : {0.0f, 50.0f}) {
        RollupScene s;
        s.obj->DummySize = size;
        s.Open();
        for (int t : kRolloutTemplates) {
            const auto p = s.ui.Panel(t);
            EXPECT_EQ(p.hidden, t == IDD_HOWTO) << size << " " << t;
            // Holds for the hidden How To panel too: hiding a panel does not close it.
            EXPECT_TRUE(p.open) << t;
        }
        // A closed panel is opened again when its rollout is set up.
        IRollupWindow* r = qnhost::GetCommandPanelRollup();
        const int params = s.ui.Panel(IDD_PARAMS).index;
        r->SetPanelOpen(params, FALSE);
        s.obj->UpdateRolloutVisibility(qnhost::FindParamMap(qn_map_params), s.ui.Dialog(IDD_PARAMS));
        EXPECT_TRUE(r->IsPanelOpen(params));
    }
}

TEST(RolloutFramework, HowToPanelIsFoundByItsExactTitle) {
    // With another text for this string the search by title misses the panel, so it stays visible
    // although the object is created. Declared before the scene, the override also outlives it, so
    // the scene closes with the same strings it opened with.
    uitest::StringOverride how({{IDS_1568, L"How To"}});
    RollupScene s;
    s.Open();
    EXPECT_FALSE(s.ui.Panel(IDD_HOWTO).hidden);
}

TEST(RolloutFramework, NodeButtonsFollowTheCommandPanelMode) {
    RollupScene s;
    // The colour manager is shared by the whole process, so the theme colour is put back at the
    // end. The checks in between are EXPECTs, as a failing ASSERT would return before that.
    const Point3 theme = GetColorManager()->GetColorAsPoint3(kActiveCommand);
    GetColorManager()->SetColor(kActiveCommand, Point3(1.0f, 0.5f, 0.0f));
    // Must follow the scene's constructor, which sets the modify mode itself.
    HostCore::Get().SetCommandPanelTaskMode(TASK_MODE_CREATE);
    s.Open();
    for (int id : {IDC_1003, IDC_1020, IDC_1004}) EXPECT_FALSE(s.ui.Read(IDD_BASE_PARAMS, id).enabled) << id;

    HostCore::Get().SetCommandPanelTaskMode(TASK_MODE_MODIFY);
    // The buttons were set up in create mode; this call makes them take on the new mode without
    // reopening the rollouts.
    s.obj->UpdateNodeButtons(s.obj->BaseParamsWnd);
    const auto select = s.ui.Read(IDD_BASE_PARAMS, IDC_1003);
    const auto add = s.ui.Read(IDD_BASE_PARAMS, IDC_1020);
    EXPECT_TRUE(select.enabled);
    EXPECT_TRUE(add.enabled);
    EXPECT_EQ(select.buttonType, CBT_PUSH);
    EXPECT_EQ(add.buttonType, CBT_CHECK);
    // The colour's 0.5 becomes 128: 0.5 * 255 is 127.5, which cutting off would turn into 127.
    EXPECT_EQ(select.highlight, RGB(255, 128, 0));
    EXPECT_EQ(add.highlight, RGB(255, 128, 0));
    EXPECT_FALSE(s.ui.Read(IDD_BASE_PARAMS, IDC_1004).enabled) << "remove keeps its state";
    GetColorManager()->SetColor(kActiveCommand, theme);
}

TEST(RolloutFramework, UpdateButtonRebuildsEverythingWhateverAutoUpdate) {
    for (int autoUpdate : {0, 1}) {
        RollupScene s;
        // Without rows the loop over the dirty flags would pass without checking anything.
        s.AddRows(2);
        s.Open();
        s.pb()->SetValue(pb_AutoUpdate, 0, autoUpdate);
        // Cleared after opening and after the parameter change, so that a flag found set below
        // comes from the click.
        for (int i = 0; i < s.obj->RowTable.Count(); ++i) s.obj->RowTable[i].Dirty = 0;
        s.obj->FullRebuildRequested = 0;
        ASSERT_TRUE(s.ui.Click(IDD_UPDATE, IDC_1049));
        EXPECT_TRUE(s.obj->FullRebuildRequested) << autoUpdate;
        for (int i = 0; i < s.obj->RowTable.Count(); ++i) EXPECT_TRUE(s.obj->RowTable[i].Dirty);
    }
}

TEST(RolloutFramework, AutoUpdateCheckBoxWritesItsParameterThroughTheMap) {
    RollupScene s;
    s.pb()->SetValue(pb_AutoUpdate, 0, 0);
    s.Open();
    EXPECT_EQ(s.ui.Read(IDD_UPDATE, IDC_1050).check, 0);
    ASSERT_TRUE(s.ui.Click(IDD_UPDATE, IDC_1050));
    EXPECT_EQ(ReadInt(s.pb(), pb_AutoUpdate), 1);
}

TEST(RolloutFramework, AboutShowsItsTextAndOpensTheExactPages) {
    const wchar_t* const want[] = {L"https://manual.test/morlex", L"https://product.test/morlex"};
    // The pages are recorded in click order, so want[] lists the manual first and the product page
    // second to match pages[i].
    uitest::StringOverride addresses({{IDS_MANUAL_PAGE, want[0]}, {IDS_PRODUCT_PAGE, want[1]}});
    RollupScene s;
    s.Open();
    EXPECT_EQ(s.ui.Read(IDD_ABOUT, IDC_1585).text, std::wstring(FindResourceString(uitest::ModuleInstance(), IDS_1584)));
    s.ui.Click(IDD_ABOUT, IDC_1055);
    s.ui.Click(IDD_ABOUT, IDC_1629);
    s.ui.Click(IDD_ABOUT, IDC_1056);
    const auto& pages = qnhost::ShellExecutes();
    ASSERT_EQ(pages.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pages[i].owner, HostCore::Get().GetMAXHWnd());
        EXPECT_EQ(std::wstring(pages[i].verb.data()), L"open");
        EXPECT_EQ(std::wstring(pages[i].file.data()), std::wstring(want[i]));
        EXPECT_FALSE(pages[i].hasParameters);
        EXPECT_FALSE(pages[i].hasDirectory);
        EXPECT_EQ(pages[i].showCmd, SW_SHOWNORMAL);
    }
    const auto& scripts = qnhost::ScriptCommands();
    // One of the three clicks runs a script instead of opening a page, hence two pages and one
    // command.
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(std::wstring(scripts[0].text.data()), L"QuarnelMorlexCheckForUpdate(true)");
    EXPECT_EQ(scripts[0].source, 2);
    EXPECT_EQ(scripts[0].quietErrors, FALSE);
    EXPECT_FALSE(scripts[0].wantsResult);
    EXPECT_EQ(scripts[0].logQuietErrors, TRUE);
}

TEST(RolloutFramework, AboutPagesWithoutAnAddressOpenNothing) {
    // The default resources carry no addresses; an empty one opens nothing either.
    for (const wchar_t* manual : {static_cast<const wchar_t*>(nullptr), L""}) {
        // A null text removes the string, while L"" keeps it with an empty text, so both ways of
        // having no address are covered. The product page is not overridden and is tested with the
        // default resources.
        uitest::StringOverride pages({{IDS_MANUAL_PAGE, manual}});
        RollupScene s;
        s.Open();
        ASSERT_TRUE(s.ui.Click(IDD_ABOUT, IDC_1055));
        ASSERT_TRUE(s.ui.Click(IDD_ABOUT, IDC_1629));
        EXPECT_TRUE(qnhost::ShellExecutes().empty());
    }
}

TEST(RolloutFramework, AboutTextIsClearedWhenTheStringIsMissing) {
    uitest::StringOverride missing({{IDS_1584, nullptr}});
    RollupScene s;
    s.Open();
    // With no string to show, the control must end up empty.
    EXPECT_EQ(s.ui.Read(IDD_ABOUT, IDC_1585).text, L"");
}

TEST(RolloutFramework, ProceduresWithoutAnObjectHandleNothing) {
    RollupScene s;
    s.Open();
    // Taken while the rollouts are open, because EndEdit destroys the window.
    HWND about = s.ui.Dialog(IDD_ABOUT);
    s.session.EndEdit();
    for (int r = 0; r < QN_NUM_ROLLOUTS; ++r) {
        // Ending the edit detaches the object from each procedure; with one still attached, the
        // messages below would reach live handling code.
        ASSERT_EQ(s.Proc(r)->Object, nullptr);
        // The click is on a button that opens a page when an object is attached, so the empty
        // record afterwards shows that the procedures return before acting on it.
        for (UINT msg : {(UINT)WM_INITDIALOG, (UINT)WM_COMMAND})
            EXPECT_EQ(s.Proc(r)->DlgProc(0, nullptr, about, msg, MAKEWPARAM(IDC_1055, BN_CLICKED), 0), 0);
    }
    EXPECT_TRUE(qnhost::ShellExecutes().empty());
    EXPECT_FALSE(IsWindow(about)) << "closing destroys the rollouts";
}

TEST(RolloutFramework, ShowDlgControlWritesThePlacementOnlyOnAChange) {
    RollupScene s;
    s.Open();
    HWND dlg = s.ui.Dialog(IDD_UPDATE);
    // The result tells whether the visibility changed. Showing a visible control gives false and 0
    // writes, hiding it gives true and 1 write, and hiding it again gives false with the count
    // still 1.
    EXPECT_FALSE(ShowDlgControl(dlg, IDC_1049, true));
    EXPECT_EQ(s.ui.Read(IDD_UPDATE, IDC_1049).placementWrites, 0);
    EXPECT_TRUE(ShowDlgControl(dlg, IDC_1049, false));
    EXPECT_FALSE(ShowDlgControl(dlg, IDC_1049, false));
    EXPECT_EQ(s.ui.Read(IDD_UPDATE, IDC_1049).placementWrites, 1);
    EXPECT_EQ(s.ui.Read(IDD_UPDATE, IDC_1049).showCmd, SW_HIDE);
    EXPECT_FALSE(ShowDlgControl(dlg, 4242, true)) << "a missing control";
}

TEST(RolloutFramework, SpinnerRoutinesTouchOnlySpinners) {
    RollupScene s;
    s.Open();
    HWND base = s.ui.Dialog(IDD_BASE_PARAMS);
    DisableSpinner(base, IDC_1496);
    EXPECT_FALSE(s.ui.Read(IDD_BASE_PARAMS, IDC_1496).enabled);
    // Enabled again before the edit field is tested, since a disabled spinner can grey its edit
    // and the last check would then fail for the wrong reason.
    EnableSpinner(base, IDC_1496);
    EXPECT_TRUE(s.ui.Read(IDD_BASE_PARAMS, IDC_1496).enabled);
    DisableSpinner(base, IDC_1490);  // the spinner's edit field is not a spinner
    EXPECT_TRUE(s.ui.Read(IDD_BASE_PARAMS, IDC_1490).enabled);
}

}  // namespace
