// The headless window model: dialogs from a module's template, handles that
// stay dead, controls' own messages and the list view's notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commctrl.h"
#include "host_windows.h"
#include "windows.h"

namespace {

const ResourceControl kControls[] = {
    {L"Go", 10, L"Button", 0, 1, 1, 20, 10, 0},
    {L"", 11, L"ComboBox", 0, 1, 12, 20, 10, 0},
    {L"", 12, L"SysListView32", 0, 1, 24, 50, 40, 0},
};
const ResourceDialog kDialogs[] = {{7, 0, 0, 60, 80, 0, 0, L"Test", L"MS Sans Serif", 8, kControls, 3}};
const ResourceTable kTable = {nullptr, 0, kDialogs, 1};

struct Notice {
    UINT code;
    int item;
    UINT newState, oldState;
};
std::vector<Notice> gNotices;
std::vector<UINT> gMessages;

INT_PTR CALLBACK RecordingProc(HWND, UINT msg, WPARAM, LPARAM lParam) {
    gMessages.push_back(msg);
    if (msg == WM_NOTIFY) {
        const auto* nm = (const NMLISTVIEW*)lParam;
        gNotices.push_back({nm->hdr.code, nm->iItem, nm->uNewState, nm->uOldState});
    }
    return 0;
}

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
    EXPECT_EQ(qnhost::LiveWindowCount(), before - 4);
    // Every call on the dead windows is ignored; new windows get new handles.
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(GetDlgItem(dlg, 10), nullptr);
    EXPECT_FALSE(SetWindowTextW(button, L"x"));
    EXPECT_EQ(SendMessageW(dlg, WM_COMMAND, 0, 0), 0);
    HWND again = CreateDialogParamW((HINSTANCE)&module, MAKEINTRESOURCEW(7), nullptr, RecordingProc, 0);
    EXPECT_NE(again, dlg);
    EXPECT_NE(GetDlgItem(again, 10), button);
    dlg = again;
}

TEST_F(DialogHost, ComboTextsAreReadWithTheirLength) {
    HWND combo = GetDlgItem(dlg, 11);
    const std::wstring longText(400, L'n');
    SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)L"a");
    SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)longText.c_str());
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
    const int len = (int)SendMessageW(combo, CB_GETLBTEXTLEN, 1, 0);
    ASSERT_EQ(len, 400);
    std::wstring buffer((size_t)len + 1, L'\0');
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 1, (LPARAM)buffer.data()), 400);
    EXPECT_EQ(buffer.c_str(), longText);
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 2, 0), CB_ERR);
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
    st.state = st.stateMask = LVIS_SELECTED;
    gNotices.clear();
    SendMessageW(list, LVM_SETITEMSTATE, 1, (LPARAM)&st);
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

}  // namespace
