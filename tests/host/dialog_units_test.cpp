// Dialog units to pixels: the template font's base units (S points: S
// pixels a character, 2S a line; a quarter and an eighth of them a unit),
// the same for a dialog's controls and for MapDialogRect.
#include <gtest/gtest.h>

#include "host_windows.h"
#include "windows.h"

namespace {

const ResourceControl kControl[] = {{L"", 10, L"Static", 0, 3, 5, 21, 11, 0}};

struct Case {
    int fontSize;
    RECT want;  // the control in pixels
};

TEST(DialogUnits, ControlsAndMapDialogRectUseTheTemplateFont) {
    // 3, 5, 24, 16 units; horizontal x * S / 4, vertical y * 2S / 8,
    // rounded half away from zero; no font counts as 8 points.
    const Case cases[] = {
        {8, RECT{6, 10, 48, 32}},
        {0, RECT{6, 10, 48, 32}},
        {10, RECT{8, 13, 60, 40}},
        {9, RECT{7, 11, 54, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontSize);
        const ResourceDialog dialog = {3, 0, 0, 30, 20, 0, 0, L"", L"MS Sans Serif", c.fontSize, kControl, 1};
        const ResourceTable table = {nullptr, 0, &dialog, 1};
        int module = 0;
        ASSERT_TRUE(RegisterModuleResources((HINSTANCE)&module, &table));
        const HWND dlg = CreateDialogParamW((HINSTANCE)&module, MAKEINTRESOURCEW(3), nullptr, nullptr, 0);
        ASSERT_TRUE(dlg);
        const qnhost::WindowInfo w = qnhost::QueryWindow(GetDlgItem(dlg, 10));
        EXPECT_EQ(w.rect.left, c.want.left);
        EXPECT_EQ(w.rect.top, c.want.top);
        EXPECT_EQ(w.rect.right, c.want.right);
        EXPECT_EQ(w.rect.bottom, c.want.bottom);
        RECT r{3, 5, 24, 16};
        ASSERT_TRUE(MapDialogRect(dlg, &r));
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.bottom, c.want.bottom);
        // A control is no dialog; its rectangle is left alone.
        RECT untouched{1, 2, 3, 4};
        EXPECT_FALSE(MapDialogRect(GetDlgItem(dlg, 10), &untouched));
        EXPECT_EQ(untouched.right, 3);
        DestroyWindow(dlg);
        UnregisterModuleResources((HINSTANCE)&module);
    }
}

}  // namespace
