// The headless window model: dialogs from a module's template, handles that
// stay dead, controls' own messages and the list view's notifications.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commctrl.h"
#include "host_windows.h"
#include "windows.h"

namespace {

// The order matters: child windows are enumerated as listed here, and the tests find the controls
// by the IDs 10, 11 and 12.
const ResourceControl kControls[] = {
    {L"Go", 10, L"Button", 0, 1, 1, 20, 10, 0},
    {L"", 11, L"ComboBox", 0, 1, 12, 20, 10, 0},
    {L"", 12, L"SysListView32", 0, 1, 24, 50, 40, 0},
};
// The leading 7 is the ID passed to CreateDialogParamW, and the closing 3 must match the number of
// entries in kControls.
const ResourceDialog kDialogs[] = {{7, 0, 0, 60, 80, 0, 0, L"Test", L"MS Sans Serif", 8, kControls, 3}};
const ResourceTable kTable = {nullptr, 0, kDialogs, 1};

struct Notice {
    UINT code;
    int item;
    UINT newState, oldState;
};
// The dialog procedure is a plain function with no access to the fixture, so it records into
// globals. SetUp clears both before it creates the dialog, which keeps one test's records out of
// the next.
std::vector<Notice> gNotices;
std::vector<UINT> gMessages;

// Returns 0 for every message. For LVN_ITEMCHANGING that answer lets the change go ahead; a
// nonzero one would veto it.
INT_PTR CALLBACK RecordingProc(HWND, UINT msg, WPARAM, LPARAM lParam) {
    gMessages.push_back(msg);
    if (msg == WM_NOTIFY) {
        const auto* nm = (const NMLISTVIEW*)lParam;
        // The fields are copied because the notification structure is only good during the call.
        gNotices.push_back({nm->hdr.code, nm->iItem, nm->uNewState, nm->uOldState});
    }
    return 0;
}

// Each test gets a fresh dialog. The address of the module member serves as the instance handle,
// so the resources are registered under a value unique to this fixture and must be unregistered
// with the same one.
struct DialogHost : ::testing::Test {
    int module = 0;
    HWND dlg = nullptr;
    void SetUp() override {
        gNotices.clear();
        gMessages.clear();
        ASSERT_TRUE(RegisterModuleResources((HINSTANCE)&module, &kTable));
        dlg = CreateDialogParamW((HINSTANCE)&module, MAKEINTRESOURCEW(7), nullptr, RecordingProc, 0);
        ASSERT_TRUE(dlg);
    }
    void TearDown() override {
        // The dialog goes before its module's resources, the reverse of SetUp. A test that
        // destroys dlg itself has to store a live replacement in it or rely on the dead handle
        // being ignored.
        DestroyWindow(dlg);
        UnregisterModuleResources((HINSTANCE)&module);
    }
};

TEST_F(DialogHost, DialogHasTheTemplateControlsAndDeadHandlesStayDead) {
    EXPECT_EQ(gMessages.front(), (UINT)WM_INITDIALOG);
    HWND button = GetDlgItem(dlg, 10);
    ASSERT_TRUE(button);
    EXPECT_EQ(qnhost::QueryWindow(button).text, L"Go");
    EXPECT_EQ(GetDlgItem(dlg, 99), nullptr);
    const int before = qnhost::LiveWindowCount();
    ASSERT_TRUE(DestroyWindow(dlg));
    EXPECT_EQ(gMessages.back(), (UINT)WM_DESTROY);
    // Four windows disappear: the dialog and its three controls.
    EXPECT_EQ(qnhost::LiveWindowCount(), before - 4);
    // Every call on the dead windows is ignored; new windows get new handles.
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(GetDlgItem(dlg, 10), nullptr);
    EXPECT_FALSE(SetWindowTextW(button, L"x"));
    EXPECT_EQ(SendMessageW(dlg, WM_COMMAND, 0, 0), 0);
    HWND again = CreateDialogParamW((HINSTANCE)&module, MAKEINTRESOURCEW(7), nullptr, RecordingProc, 0);
    EXPECT_NE(again, dlg);
    EXPECT_NE(GetDlgItem(again, 10), button);
    // Hands the second dialog to TearDown, which would otherwise destroy the dead handle and leave
    // this one alive.
    dlg = again;
}

TEST_F(DialogHost, ChildWindowsAreEnumeratedInOrderUntilTheCallbackStops) {
    struct Visit {
        std::vector<int> ids;
        int stopAt = -1;
        HWND destroyOnFirst = nullptr;
    };
    // Captures nothing, so that it converts to the plain callback pointer EnumChildWindows takes;
    // the Visit travels through the LPARAM instead.
    auto record = [](HWND h, LPARAM p) -> BOOL {
        auto* v = (Visit*)p;
        v->ids.push_back(GetDlgCtrlID(h));
        if (v->destroyOnFirst && v->ids.size() == 1) DestroyWindow(v->destroyOnFirst);
        // The ID is recorded before the stop is decided, so the window that stops the walk is
        // still in the list: stopAt 11 gives 10, 11.
        return GetDlgCtrlID(h) == v->stopAt ? FALSE : TRUE;
    };
    Visit all;
    EXPECT_TRUE(EnumChildWindows(dlg, record, (LPARAM)&all));
    EXPECT_EQ(all.ids, (std::vector<int>{10, 11, 12}));
    Visit stopped;
    stopped.stopAt = 11;
    EnumChildWindows(dlg, record, (LPARAM)&stopped);
    EXPECT_EQ(stopped.ids, (std::vector<int>{10, 11}));
    // A window the callback destroys is not visited afterwards.
    Visit destroying;
    // Control 11 is destroyed while 10 is being visited, so the walk has to notice that its next
    // window has died and go on to 12.
    destroying.destroyOnFirst = GetDlgItem(dlg, 11);
    EnumChildWindows(dlg, record, (LPARAM)&destroying);
    EXPECT_EQ(destroying.ids, (std::vector<int>{10, 12}));
    EXPECT_FALSE(EnumChildWindows(nullptr, record, 0));
}

TEST_F(DialogHost, ComboTextsAreReadWithTheirLength) {
    HWND combo = GetDlgItem(dlg, 11);
    const std::wstring longText(400, L'n');
    SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)L"a");
    SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)longText.c_str());
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
    const int len = (int)SendMessageW(combo, CB_GETLBTEXTLEN, 1, 0);
    ASSERT_EQ(len, 400);
    // The reported length leaves out the terminator, so the buffer needs one character more: 401
    // for a text of 400.
    std::wstring buffer((size_t)len + 1, L'\0');
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 1, (LPARAM)buffer.data()), 400);
    // c_str() ends the comparison at the terminator; the buffer itself is 401 characters long and
    // would not equal the text.
    EXPECT_EQ(buffer.c_str(), longText);
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 2, 0), CB_ERR);
    // Two entries make 0 and 1 the valid indexes. Index 5 is refused and the combo still has no
    // selection.
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), -1);
}

TEST_F(DialogHost, ListViewNotifiesStateChangesAndAllItemsAtOnce) {
    HWND list = GetDlgItem(dlg, 12);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        item.iItem = 100;  // past the end appends
        item.pszText = const_cast<LPWSTR>(name);
        SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
    }
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    LVITEMW st{};
    // stateMask names the bits to change and state gives their new values, so a later state of 0
    // with the same mask clears the selection.
    st.state = st.stateMask = LVIS_SELECTED;
    gNotices.clear();
    SendMessageW(list, LVM_SETITEMSTATE, 1, (LPARAM)&st);
    // One change makes two notices, first the one asking and then the one reporting.
    ASSERT_EQ(gNotices.size(), 2u);
    EXPECT_EQ(gNotices[0].code, (UINT)LVN_ITEMCHANGING);
    EXPECT_EQ(gNotices[1].code, (UINT)LVN_ITEMCHANGED);
    EXPECT_EQ(gNotices[1].item, 1);
    EXPECT_EQ(gNotices[1].newState, (UINT)LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 1);
    // The same state again changes nothing and says nothing.
    gNotices.clear();
    SendMessageW(list, LVM_SETITEMSTATE, 1, (LPARAM)&st);
    EXPECT_TRUE(gNotices.empty());
    // Item -1: every item, one notification of item -1.
    st.state = 0;
    SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&st);
    ASSERT_EQ(gNotices.size(), 2u);
    EXPECT_EQ(gNotices[1].item, -1);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(DialogHost, ListViewSelectionAnswersFollowInsertsAndDeletes) {
    HWND list = GetDlgItem(dlg, 12);
    // The selected items as each item's own state tells them, and as the
    // selected count and the walk of the next selected item tell them.
    auto byState = [&] {
        std::vector<int> v;
        for (int i = 0; i < (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++i)
            if (SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_SELECTED)) v.push_back(i);
        return v;
    };
    auto byWalk = [&] {
        std::vector<int> v;
        // Each answer is the starting point of the next query, and -1 ends the walk. The limit of
        // 100 keeps a walk that never advances from hanging the test.
        for (int i = (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED); i >= 0 && v.size() < 100;
             i = (int)SendMessageW(list, LVM_GETNEXTITEM, i, LVNI_SELECTED))
            v.push_back(i);
        return v;
    };
    auto insert = [&](int at, bool selected) {
        LVITEMW item{};
        // Only the state is marked valid, so these items are inserted without a text.
        item.mask = LVIF_STATE;
        item.iItem = at;
        item.state = selected ? LVIS_SELECTED : 0;
        item.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
    };
    // An index of -1 addresses every item, which the steps below use to select or clear the whole
    // list.
    auto select = [&](int i, bool on) {
        LVITEMW st{};
        st.state = on ? LVIS_SELECTED : 0;
        st.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)i, (LPARAM)&st);
    };
    for (int i = 0; i < 6; ++i) insert(i, i == 2 || i == 4);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<int> selected;
    };
    // The steps build on each other and cannot be reordered. From 2 and 4 selected, an insert at 0
    // shifts them to 3 and 5; a selected insert at 4 gives 3, 4, 6; deleting item 1 moves all
    // three down to 2, 3, 5.
    const Step steps[] = {
        {"inserted selected", [] {}, {2, 4}},
        {"an item inserted before them", [&] { insert(0, false); }, {3, 5}},
        {"a selected item inserted between", [&] { insert(4, true); }, {3, 4, 6}},
        {"an item deleted before them", [&] { SendMessageW(list, LVM_DELETEITEM, 1, 0); }, {2, 3, 5}},
        {"a selected item deleted", [&] { SendMessageW(list, LVM_DELETEITEM, 3, 0); }, {2, 4}},
        {"one item deselected, one selected", [&] { select(2, false); select(0, true); }, {0, 4}},
        {"every item", [&] { select(-1, true); }, {0, 1, 2, 3, 4, 5}},
        {"the last deleted", [&] { SendMessageW(list, LVM_DELETEITEM, 5, 0); }, {0, 1, 2, 3, 4}},
        {"no item", [&] { select(-1, false); }, {}},
        {"all deleted, one added", [&] { select(1, true); SendMessageW(list, LVM_DELETEALLITEMS, 0, 0); insert(0, false); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(byState(), step.selected);
        EXPECT_EQ(byWalk(), step.selected);
        EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), (LRESULT)step.selected.size());
    }
    // The last step left a single unselected item, so the walk finds item 0 and then nothing after
    // it.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_ALL), 0) << "without the flag: the next item";
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, 0, LVNI_ALL), -1);
}

}  // namespace
