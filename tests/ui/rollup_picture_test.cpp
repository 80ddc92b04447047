// The picture of the rollups: controls at their places, state changes that
// show only in their own control, hidden controls and panels left out,
// disabled controls greyed, the same state giving the same bytes, and a
// clear error without the font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "custcont.h"
#include "rollup_picture.h"
#include "object/row_modes.h"
#include "object/params_block.h"
#include "ui/dlg_controls.h"
#include "ui/row_control_refresh.h"
#include "ui/rollup_fixture.h"

namespace {

using qnhost::RollupPicture;
using qnhost::Rgb;

struct Scene : uitest::RollupScene {
    Scene() {
        AddRows(3);
        Open();
    }
    HWND Ctrl(int templateId, int id) { return ui.Control(templateId, id); }
};

RollupPicture Draw() {
    RollupPicture pic;
    std::string error;
    EXPECT_TRUE(qnhost::DrawRollupPicture(pic, &error)) << error;
    return pic;
}

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The pixels of a that differ from b: inside the rectangles, outside them.
struct Difference {
    int inside = 0, outside = 0;
};
Difference Compare(const RollupPicture& a, const RollupPicture& b, const std::vector<RECT>& rects) {
    Difference d;
    EXPECT_EQ(a.image.Width(), b.image.Width());
    EXPECT_EQ(a.image.Height(), b.image.Height());
    for (int y = 0; y < std::min(a.image.Height(), b.image.Height()); ++y)
        for (int x = 0; x < a.image.Width(); ++x) {
            if (a.image.At(x, y) == b.image.At(x, y)) continue;
            const bool in = std::any_of(rects.begin(), rects.end(), [&](const RECT& r) { return Inside(r, x, y); });
            ++(in ? d.inside : d.outside);
        }
    return d;
}

int CountOf(const RollupPicture& p, const RECT& r, Rgb c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += p.image.At(x, y) == c;
    return n;
}

int Luminance(Rgb c) { return 299 * c.r + 587 * c.g + 114 * c.b; }

// The largest luminance difference from the background colour in r.
int Contrast(const RollupPicture& p, const RECT& r, Rgb background) {
    int most = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            most = std::max(most, std::abs(Luminance(p.image.At(x, y)) - Luminance(background)));
    return most;
}

TEST(RollupPicture, ControlsSitAtTheirTemplatePlacesInTheirPanels) {
    Scene s;
    const RollupPicture pic = Draw();
    // Every open panel: a title bar, then the dialog's area; the picture is
    // as wide as the panels and the margins.
    ASSERT_FALSE(pic.panels.empty());
    for (const RollupPicture::PanelPlace& p : pic.panels) {
        EXPECT_EQ(p.title.bottom - p.title.top, RollupPicture::kTitleHeight);
        EXPECT_EQ(p.client.top, p.title.bottom);
        RECT dlg{};
        GetClientRect(p.dialog, &dlg);
        EXPECT_EQ(p.client.bottom - p.client.top, dlg.bottom);
        EXPECT_EQ(pic.image.Width(), dlg.right + 2 * RollupPicture::kMargin);
    }
    // The list of the Base Params rollout: template (4, 4, 100, 60) in
    // 8-point dialog units, 2 pixels each; its frame is drawn there.
    const HWND dlg = s.ui.Dialog(IDD_BASE_PARAMS);
    const auto panel = std::find_if(pic.panels.begin(), pic.panels.end(),
                                    [&](const RollupPicture::PanelPlace& p) { return p.dialog == dlg; });
    ASSERT_NE(panel, pic.panels.end());
    const RECT list = pic.Where(s.Ctrl(IDD_BASE_PARAMS, IDC_1002));
    EXPECT_EQ(list.left, panel->client.left + 8);
    EXPECT_EQ(list.top, panel->client.top + 8);
    EXPECT_EQ(list.right - list.left, 200);
    EXPECT_EQ(list.bottom - list.top, 120);
    EXPECT_EQ(pic.image.At(list.left, list.top), RollupPicture::kFrame);
    EXPECT_EQ(pic.image.At(list.right - 1, list.bottom - 1), RollupPicture::kFrame);
    // The three rows, the selected one (the last added) marked.
    const int row = qnhost::QueryListView(s.Ctrl(IDD_BASE_PARAMS, IDC_1002)).rowHeight;
    for (int i = 0; i < 3; ++i) {
        const RECT r{list.left + 1, list.top + 1 + i * row, list.right - 1, list.top + 1 + (i + 1) * row};
        EXPECT_EQ(CountOf(pic, r, RollupPicture::kSelection) > 0, i == 2) << i;
    }
}

TEST(RollupPicture, AStateChangeShowsInItsOwnControlOnly) {
    struct Case {
        const char* what;
        int templateId, controlId;
        int alsoId;  // another control the change shows in (0: none)
        std::function<void(Scene&)> change;
    };
    const Case cases[] = {
        {"check box", IDD_ADVANCED, IDC_1576, 0, [](Scene& s) { s.ui.Click(IDD_ADVANCED, IDC_1576); }},
        {"check button", IDD_BASE_PARAMS, IDC_1020, 0, [](Scene& s) { s.ui.Click(IDD_BASE_PARAMS, IDC_1020); }},
        {"combo box", IDD_ADVANCED, IDC_1562, 0, [](Scene& s) { s.ui.ChooseComboItem(IDD_ADVANCED, IDC_1562, 1); }},
        {"spinner value in its edit", IDD_BASE_PARAMS, IDC_1498, IDC_1492,
         [](Scene& s) { s.ui.SetSpinner(IDD_BASE_PARAMS, IDC_1498, 42.5f); }},
        {"static text", IDD_PARAMS, IDC_1036, 0,
         [](Scene& s) { SetWindowTextW(s.Ctrl(IDD_PARAMS, IDC_1036), L"Rail"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        const RollupPicture before = Draw();
        c.change(s);
        const RollupPicture after = Draw();
        std::vector<RECT> rects = {after.Where(s.Ctrl(c.templateId, c.controlId))};
        if (c.alsoId) rects.push_back(after.Where(s.Ctrl(c.templateId, c.alsoId)));
        const Difference d = Compare(before, after, rects);
        EXPECT_GT(d.inside, 0);
        EXPECT_EQ(d.outside, 0);
    }
}

TEST(RollupPicture, PressedCheckButtonsTakeTheirHighlightColour) {
    Scene s;
    const HWND add = s.Ctrl(IDD_BASE_PARAMS, IDC_1020);
    const COLORREF highlight = qnhost::QueryWindow(add).highlight;
    ASSERT_NE(highlight, 0u);
    const RECT r = Draw().Where(add);
    EXPECT_EQ(CountOf(Draw(), r, qnhost::RgbOf(highlight)), 0);
    s.ui.Click(IDD_BASE_PARAMS, IDC_1020);
    ASSERT_TRUE(qnhost::QueryWindow(add).check);
    // The face but for the frame and the text.
    EXPECT_GT(CountOf(Draw(), r, qnhost::RgbOf(highlight)), (r.right - r.left) * (r.bottom - r.top) / 2);
}

int Area(const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); }

TEST(RollupPicture, HiddenControlsAndPanelsLeaveNoPixels) {
    Scene s;
    // The refresh of the row's controls shows the "DistributionType" combo
    // box of a row laid at knots and hides it for a strip.
    auto layRowBy = [&](int distribution) {
        s.pb()->SetValue(pb_Distribution, 0, distribution, s.obj->SelectedRow);
        UpdateRowControls(s.obj->ParamsWnd, s.obj, 0);
    };
    layRowBy(QN_Distribution::AtKnots);
    const HWND combo = s.Ctrl(IDD_PARAMS, IDC_1587);
    ASSERT_NE(qnhost::QueryWindow(combo).showCmd, SW_HIDE);
    const RollupPicture shown = Draw();
    const RECT r = shown.Where(combo);
    ASSERT_LT(CountOf(shown, r, RollupPicture::kPanel), Area(r) / 2);

    layRowBy(QN_Distribution::Strip);
    ASSERT_EQ(qnhost::QueryWindow(combo).showCmd, SW_HIDE);
    RollupPicture hidden = Draw();
    EXPECT_EQ(hidden.Where(combo).top, r.top);
    EXPECT_EQ(CountOf(hidden, r, RollupPicture::kPanel), Area(r));
    // The "Distribution" combo box above it still shows.
    const RECT other = hidden.Where(s.Ctrl(IDD_PARAMS, IDC_1042));
    EXPECT_LT(CountOf(hidden, other, RollupPicture::kPanel), Area(other) / 2);

    // Hiding a control changes its own rectangle only.
    const HWND edit = s.Ctrl(IDD_BASE_PARAMS, IDC_1492);
    ASSERT_TRUE(ShowDlgControl(s.ui.Dialog(IDD_BASE_PARAMS), IDC_1492, false));
    const RollupPicture noEdit = Draw();
    const RECT e = noEdit.Where(edit);
    EXPECT_EQ(CountOf(noEdit, e, RollupPicture::kPanel), Area(e));
    const Difference d = Compare(hidden, noEdit, {e});
    EXPECT_GT(d.inside, 0);
    EXPECT_EQ(d.outside, 0);

    // A hidden panel is left out and the panels below it move up by its
    // height: their pixels are the same, shifted.
    IRollupWindow* rollup = qnhost::GetCommandPanelRollup();
    const int advanced = rollup->GetPanelIndex(s.ui.Dialog(IDD_ADVANCED));
    const RECT update = hidden.Where(s.ui.Dialog(IDD_UPDATE));
    rollup->Hide(advanced);
    const RollupPicture fewer = Draw();
    EXPECT_EQ(fewer.panels.size(), hidden.panels.size() - 1);
    EXPECT_TRUE(fewer.Where(s.ui.Dialog(IDD_ADVANCED)).right == 0);
    const RECT advancedArea = hidden.Where(s.ui.Dialog(IDD_ADVANCED));
    const int shift = RollupPicture::kTitleHeight + (advancedArea.bottom - advancedArea.top) + RollupPicture::kPanelGap;
    EXPECT_EQ(fewer.image.Height(), hidden.image.Height() - shift);
    EXPECT_EQ(fewer.Where(s.ui.Dialog(IDD_UPDATE)).top, update.top - shift);
    int differing = 0;
    for (int y = update.top - RollupPicture::kTitleHeight; y < update.bottom; ++y)
        for (int x = 0; x < hidden.image.Width(); ++x) differing += !(hidden.image.At(x, y) == fewer.image.At(x, y - shift));
    EXPECT_EQ(differing, 0);

    // A hidden rollup window shows nothing.
    rollup->Hide();
    const RollupPicture none = Draw();
    EXPECT_TRUE(none.panels.empty());
    EXPECT_EQ(none.image.Height(), 2 * RollupPicture::kMargin);
    rollup->Show();
}

TEST(RollupPicture, ClosedPanelsShowTheirTitleBarOnly) {
    Scene s;
    IRollupWindow* rollup = qnhost::GetCommandPanelRollup();
    const RollupPicture open = Draw();
    const RECT area = open.Where(s.ui.Dialog(IDD_PARAMS));
    rollup->SetPanelOpen(rollup->GetPanelIndex(s.ui.Dialog(IDD_PARAMS)), FALSE);
    const RollupPicture closed = Draw();
    EXPECT_EQ(closed.Where(s.ui.Dialog(IDD_PARAMS)).right, 0);
    EXPECT_EQ(closed.Where(s.Ctrl(IDD_PARAMS, IDC_1042)).right, 0);
    EXPECT_EQ(closed.image.Height(), open.image.Height() - (area.bottom - area.top));
    EXPECT_EQ(closed.panels.size(), open.panels.size());
}

TEST(RollupPicture, DisabledControlsAreGreyed) {
    struct Case {
        const char* what;
        int templateId, controlId;  // the control that is drawn
        Rgb background;             // what its text is drawn on
        std::function<void(Scene&, bool)> enable;
    };
    const Case cases[] = {
        {"check box", IDD_ADVANCED, IDC_1576, RollupPicture::kPanel,
         [](Scene& s, bool on) { EnableWindow(s.Ctrl(IDD_ADVANCED, IDC_1576), on); }},
        {"static text", IDD_PARAMS, IDC_1036, RollupPicture::kPanel,
         [](Scene& s, bool on) { EnableWindow(s.Ctrl(IDD_PARAMS, IDC_1036), on); }},
        {"combo box", IDD_ADVANCED, IDC_1562, RollupPicture::kField,
         [](Scene& s, bool on) { EnableWindow(s.Ctrl(IDD_ADVANCED, IDC_1562), on); }},
        {"custom button", IDD_UPDATE, IDC_1049, RollupPicture::kButtonFace,
         [](Scene& s, bool on) { EnableWindow(s.Ctrl(IDD_UPDATE, IDC_1049), on); }},
        {"edit of a disabled spinner", IDD_PARAMS, IDC_1529, RollupPicture::kField,
         [](Scene& s, bool on) {
             (on ? EnableSpinner : DisableSpinner)(s.ui.Dialog(IDD_PARAMS), IDC_1530);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        const HWND h = s.Ctrl(c.templateId, c.controlId);
        const RECT r = Draw().Where(h);
        // Inside the frame.
        const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        const int enabled = Contrast(Draw(), inner, c.background);
        c.enable(s, false);
        const int disabled = Contrast(Draw(), inner, c.background);
        EXPECT_GT(disabled, 0);              // still legible
        EXPECT_LT(disabled, enabled * 2 / 3);  // but fainter
        c.enable(s, true);
        EXPECT_EQ(Contrast(Draw(), inner, c.background), enabled);
    }
}

TEST(RollupPicture, TheSameStateGivesTheSameBytes) {
    std::vector<std::uint8_t> first;
    for (int round = 0; round < 2; ++round) {
        // A fresh scene each round: new window handles, the same picture.
        Scene s;
        s.ui.ClickListItem(IDD_BASE_PARAMS, IDC_1002, 1);
        const std::vector<std::uint8_t> a = qnhost::EncodePng(Draw().image);
        const std::vector<std::uint8_t> b = qnhost::EncodePng(Draw().image);
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, b);
        if (round == 0) first = a;
        else EXPECT_EQ(a, first);
    }
}

TEST(RollupPicture, WithoutItsFontThePictureFailsWithTheReason) {
    Scene s;
    const std::string dir = ::testing::TempDir();
    const std::string notAFont = dir + "/not_a_font.ttf";
    std::ofstream(notAFont, std::ios::binary) << "plain text, not a font";
    struct Case {
        std::string path, reason;
    };
    for (const Case& c : {Case{dir + "/no_such_font.ttf", "cannot be read"}, Case{notAFont, "is not a TrueType font"}}) {
        RollupPicture pic;
        std::string error;
        EXPECT_FALSE(qnhost::DrawRollupPicture(pic, &error, c.path));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::remove(notAFont.c_str());
    // A picture that cannot be written says so.
    std::string error;
    EXPECT_FALSE(qnhost::WriteRollupPicture(Draw(), dir + "/no/such/folder/r.png", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
