// Headless drawing of the command panel's rollup window (see rollup_picture.h).
#include "rollup_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>

#include "commctrl.h"
#include "custcont.h"
#include "host_rollups.h"
#include "host_windows.h"
#include "windows.h"

namespace qnhost {
namespace {

using P = RollupPicture;

// The low four bits of a button's style hold one type number, not separate flags, so
// Painter::Button masks them out and compares for equality. Testing single bits would confuse
// types: 0x03 contains the bit of 0x02, and 0x07 contains all three bits of 0x03 and 0x04.
constexpr DWORD kButtonTypeMask = 0x0F;
constexpr DWORD kCheckBox = 0x02, kAutoCheckBox = 0x03, kRadio = 0x04, k3State = 0x05, kAuto3State = 0x06;
constexpr DWORD kGroupBox = 0x07, kAutoRadio = 0x09;
constexpr int kTextPadding = 3;  // between a control's edge and its text

// The fonts drawn with, by file and pixel height; loaded once.
struct FontCache {
    // DrawRollupPicture holds this while it looks fonts up and draws with them; FontOf does not
    // take it itself.
    std::mutex lock;
    std::map<std::pair<std::string, int>, std::unique_ptr<TextFont>> fonts;
};

// The cache is built on the first call and lives to the end of the program, so the font pointers
// taken from it outlast each picture.
FontCache& Fonts() {
    static FontCache cache;
    return cache;
}

// Compares without regard to case, as Windows does for window class names, so "COMBOBOX" matches
// L"ComboBox". The lengths are compared first, which keeps a mere prefix from matching and the
// loop inside both strings.
bool ClassIs(const std::wstring& className, const wchar_t* name) {
    const size_t n = std::wcslen(name);
    if (className.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::towlower(className[i]) != std::towlower(name[i])) return false;
    return true;
}

// Also true for inverted rectangles, which is what Intersect gives for two rectangles that do not
// meet.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
int Height(const RECT& r) { return (int)(r.bottom - r.top); }
RECT Offset(const RECT& r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
RECT Inset(const RECT& r, LONG d) { return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d}; }
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The dialog's base units in pixels (4 horizontal, 8 vertical dialog units).
POINT BaseUnits(HWND dialog) {
    // Four by eight dialog units are exactly one base unit each way, so the mapped right and
    // bottom are the base units themselves. When the mapping fails, 8 by 16 stands in, which gives
    // the same 2 pixels a unit as an 8-point template.
    RECT r{0, 0, 4, 8};
    if (!MapDialogRect(dialog, &r)) return POINT{8, 16};
    return POINT{r.right, r.bottom};
}

// With a vertical base unit of 16 this gives 16 * 13 / 16 = 13 pixels. The floor of 1 keeps a
// degenerate dialog from asking for a font of height 0.
int TextPixelHeight(HWND dialog) { return std::max(1, (int)std::lround(BaseUnits(dialog).y * 13.0 / 16.0)); }

// The rectangle a control is drawn in, in its dialog's client area.
RECT DrawnRect(HWND dialog, const WindowInfo& w) {
    // A combo box's own rectangle also covers its dropped list, so its height is cut to the closed
    // field: at 2 pixels a unit, 12 units make 24 pixels, and a box 80 pixels high is drawn 24
    // high. A box that is lower already keeps its height. Where uses this too, so both agree on
    // the place.
    RECT r = w.rect;
    if (ClassIs(w.className, L"ComboBox")) {
        RECT field{0, 0, 0, P::kComboFieldUnits};
        MapDialogRect(dialog, &field);
        r.bottom = std::min<LONG>(r.bottom, r.top + field.bottom);
    }
    return r;
}

// A spinner's value as its edit shows it.
std::wstring SpinnerText(const WindowInfo& spinner) {
    const float v = spinner.spinnerValue;
    if (spinner.integerSpinner) return std::to_wstring(std::lround(v));
    char buf[64];
    // Values that would round to zero are set to plain zero first; otherwise -0.0002 would print
    // as "-0.000". The longest float, 39 digits before the point, still fits the buffer.
    std::snprintf(buf, sizeof buf, "%.3f", std::fabs(v) < 0.0005f ? 0.0f : v);
    // Trailing zeros are dropped, but one digit stays after the point: "2.500" becomes "2.5" and
    // "3.000" becomes "3.0".
    std::string s(buf);
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return std::wstring(s.begin(), s.end());
}

// A filled triangle pointing up or down, centred on (cx, cy).
void Triangle(RgbImage& img, int cx, int cy, int half, bool up, Rgb c) {
    // Draws half + 1 rows, each a pixel wider on both sides than its neighbour nearer the tip.
    // With half = 3 and up, the rows are 1, 3, 5 and 7 pixels wide from cy - 1 to cy + 2; pointing
    // down, the same widths come in reverse.
    for (int row = 0; row <= half; ++row) {
        const int w = up ? row : half - row;
        img.Fill(RECT{cx - w, cy - half / 2 + row, cx + w + 1, cy - half / 2 + row + 1}, c);
    }
}

class Painter {
public:
    // Keeps references only, so the image and the font must outlive the painter.
    Painter(RgbImage& img, TextFont& font) : img_(img), font_(font) {}

    // Centres the line vertically in r, and horizontally when asked. The text is cut to both r and
    // clip, so a caller can pass a full-size r for the position and a smaller clip for what may
    // show.
    void Text(const RECT& r, std::wstring_view text, Rgb c, bool centred, const RECT& clip) {
        const int w = font_.Width(text);
        const int x = centred ? (int)(r.left + r.right - w) / 2 : (int)r.left;
        const int top = (int)(r.top + r.bottom - font_.LineHeight()) / 2;
        font_.Draw(img_, x, top, text, c, Intersect(clip, r));
    }

    // Unlike Text, this starts at the top of the rectangle. Below two line heights the text stays
    // on one line and is cut at the right edge; from two lines up it is wrapped to the width.
    void Static(const RECT& r, const std::wstring& text, Rgb c) {
        const int line = font_.LineHeight();
        if (Height(r) < 2 * line) {
            font_.Draw(img_, r.left, r.top, text, c, r);
            return;
        }
        int top = r.top;
        for (const std::wstring& l : font_.Wrap(text, (int)(r.right - r.left))) {
            // A line that would not fit whole is left out rather than cut through. With a line
            // height of 15 and a rectangle 40 high, two lines are drawn and the third, ending at
            // 45, is not.
            if (top + line > r.bottom) break;
            font_.Draw(img_, r.left, top, l, c, r);
            top += line;
        }
    }

    void Button(const RECT& r, const WindowInfo& w, Rgb text) {
        const DWORD type = w.style & kButtonTypeMask;
        if (type == kGroupBox) {
            // The frame starts half a line down, so its top edge runs through the middle of the
            // label. The label's strip is then filled with the panel colour to interrupt the edge,
            // leaving 2 pixels on each side of the text. The inside is not filled, as the controls
            // within the group may have been drawn already.
            img_.Frame(RECT{r.left, r.top + font_.LineHeight() / 2, r.right, r.bottom}, P::kFrame);
            const int tw = font_.Width(w.text);
            const RECT label{r.left + 6, r.top, r.left + 6 + tw + 4, r.top + font_.LineHeight()};
            img_.Fill(label, P::kPanel);
            Text(Offset(label, 2, 0), w.text, text, false, label);
            return;
        }
        const bool box = type == kCheckBox || type == kAutoCheckBox || type == k3State || type == kAuto3State;
        const bool radio = type == kRadio || type == kAutoRadio;
        if (box || radio) {
            // The mark's square is at most 12 pixels and is centred on the control's height: in a
            // control 20 high it starts 4 pixels down.
            const int size = std::min(12, Height(r));
            const int top = (int)(r.top + r.bottom - size) / 2;
            const RECT square{r.left, top, r.left + size, top + size};
            img_.Fill(square, P::kField);
            img_.Frame(square, P::kFrame);
            // Any state but zero gets the same mark, so the third state of a three-state box looks
            // checked. In a 12-pixel square the mark is 6 pixels wide for a check box and 4 for a
            // radio button.
            if (w.check) img_.Fill(Inset(square, radio ? 4 : 3), text);
            Text(RECT{square.right + 4, r.top, r.right, r.bottom}, w.text, text, false, r);
            return;
        }
        // Every other button type is drawn as a push button.
        Face(r, w, text);
    }

    // Push and custom buttons: pressed when checked.
    void Face(const RECT& r, const WindowInfo& w, Rgb text) {
        Rgb face = P::kButtonFace;
        // A highlight of zero means the button has none, and the standard pressed colour is used.
        // Greying comes afterwards, so a disabled button that is checked still differs from one
        // that is not.
        if (w.check) face = w.highlight ? RgbOf(w.highlight) : P::kPressed;
        if (!w.enabled) face = Mix(face, P::kPanel, 0.5f);
        img_.Fill(r, face);
        img_.Frame(r, P::kFrame);
        Text(Inset(r, 1), w.text, text, true, Inset(r, 1));
    }

    void Field(const RECT& r, const std::wstring& text, Rgb c) {
        img_.Fill(r, P::kField);
        img_.Frame(r, P::kFrame);
        // The inner rectangle serves as both place and clip, so long text ends before the frame
        // instead of running over it.
        const RECT inner{r.left + kTextPadding, r.top + 1, r.right - 1, r.bottom - 1};
        Text(inner, text, c, false, inner);
    }

    void Combo(const RECT& r, const WindowInfo& w, Rgb c) {
        // The arrow button is as wide as the box is high. The field reaches one pixel into it so
        // that the two frames share a line: in a box 100 by 24 the field covers 0 to 77 and the
        // button 76 to 100.
        const int arrow = Height(r);
        // A selection of -1, or one beyond the items, gives an empty field.
        const std::wstring text = w.curSel >= 0 && w.curSel < (int)w.items.size() ? w.items[(size_t)w.curSel] : L"";
        Field(RECT{r.left, r.top, r.right - arrow + 1, r.bottom}, text, c);
        const RECT a{r.right - arrow, r.top, r.right, r.bottom};
        img_.Fill(a, P::kButtonFace);
        img_.Frame(a, P::kFrame);
        Triangle(img_, (int)(a.left + a.right) / 2, (int)(a.top + a.bottom) / 2, arrow / 5, false, c);
    }

    void Spinner(const RECT& r, Rgb c) {
        img_.Fill(r, P::kButtonFace);
        img_.Frame(r, P::kFrame);
        const int mid = (int)(r.top + r.bottom) / 2, cx = (int)(r.left + r.right) / 2;
        // The arrows' size follows the tighter direction, so both fit one above the other: 14 by
        // 24 pixels gives min(14 / 3, 24 / 5) = 4.
        const int half = std::max(1, std::min((int)(r.right - r.left) / 3, Height(r) / 5));
        Triangle(img_, cx, (int)(r.top + mid) / 2, half, true, c);
        Triangle(img_, cx, (int)(mid + r.bottom) / 2, half, false, c);
    }

    void List(const RECT& r, HWND h, const WindowInfo& w, Rgb disabledText) {
        const ListViewInfo lv = QueryListView(h);
        Rgb back = RgbOf(lv.background), text = RgbOf(lv.textColour);
        // Equal colours would make the text invisible, so the picture's own pair replaces them.
        // This is decided before the disabled colour is put in.
        if (back == text) back = P::kField, text = P::kText;
        if (!w.enabled) text = disabledText;
        img_.Fill(r, back);
        img_.Frame(r, P::kFrame);
        const RECT inner = Inset(r, 1);
        // A row height of at least 1 keeps successive rows moving down, which the early exit from
        // the loop below relies on.
        const int rowHeight = std::max(1, lv.rowHeight);
        std::vector<int> widths = lv.columnWidths;
        // A list without columns is drawn as one column over the full width.
        if (widths.empty()) widths.push_back((int)(inner.right - inner.left));
        for (size_t i = 0; i < lv.items.size(); ++i) {
            const ListViewInfo::Item& item = lv.items[i];
            // The scroll offset is in pixels, so a row may begin above the list. With rows of 16
            // and an offset of 20, row 0 ends above the top and is skipped, and row 1 starts 4
            // pixels above it and shows its lower 12.
            const int top = (int)inner.top + (int)i * rowHeight - lv.scrollY;
            if (top >= inner.bottom) break;
            if (top + rowHeight <= inner.top) continue;
            const RECT row{inner.left, top, inner.right, top + rowHeight};
            if (item.state & LVIS_SELECTED) img_.Fill(Intersect(row, inner), P::kSelection);
            int x = (int)inner.left;
            for (size_t c = 0; c < widths.size(); ++c) {
                const RECT cell = Intersect(RECT{x, top, x + widths[c], top + rowHeight}, inner);
                // The position moves on before the empty test, so a column that cannot be seen
                // still takes up its width.
                x += widths[c];
                if (Empty(cell)) continue;
                int textLeft = (int)cell.left + 2;
                // An item may hold fewer images or texts than there are columns; the missing ones
                // are left blank.
                const int image = c < item.image.size() ? item.image[c] : -1;
                if (image >= 0 && lv.smallImages) {
                    // The image is shown as a flat square of its colour, 2 pixels in from the
                    // row's top and bottom: 12 pixels in a row of 16. The text then starts 3
                    // pixels after it.
                    const int s = rowHeight - 4;
                    const RECT sw = Intersect(RECT{cell.left + 1, top + 2, cell.left + 1 + s, top + 2 + s}, cell);
                    img_.Fill(sw, RgbOf(ImageListColor(lv.smallImages, image)));
                    textLeft = (int)sw.right + 3;
                }
                if (c < item.text.size() && !item.text[c].empty())
                    Text(RECT{textLeft, top, cell.right, top + rowHeight}, item.text[c], text, false, cell);
            }
        }
    }

private:
    RgbImage& img_;
    TextFont& font_;
};

// Picks the drawing by window class; a class not named here is shown as a field with its text. The
// map leads from an edit to the spinner that shows its value there, and such an edit takes its
// text from the spinner, not from its own window.
void DrawControl(Painter& paint, HWND h, const WindowInfo& w, const RECT& at,
                 const std::map<HWND, WindowInfo>& spinnerOfEdit) {
    const Rgb text = w.enabled ? P::kText : P::kDisabledText;
    if (ClassIs(w.className, L"Static")) {
        paint.Static(at, w.text, text);
    } else if (ClassIs(w.className, L"Button")) {
        paint.Button(at, w, text);
    } else if (ClassIs(w.className, L"CustButton")) {
        paint.Face(at, w, text);
    } else if (ClassIs(w.className, L"ComboBox")) {
        paint.Combo(at, w, text);
    } else if (ClassIs(w.className, L"CustEdit") || ClassIs(w.className, L"Edit")) {
        auto s = spinnerOfEdit.find(h);
        if (s == spinnerOfEdit.end()) {
            paint.Field(at, w.text, text);
        } else {
            const bool enabled = w.enabled && s->second.enabled;
            paint.Field(at, SpinnerText(s->second), enabled ? P::kText : P::kDisabledText);
        }
    } else if (ClassIs(w.className, L"SpinnerControl")) {
        paint.Spinner(at, text);
    } else if (ClassIs(w.className, L"SysListView32")) {
        paint.List(at, h, w, P::kDisabledText);
    } else {
        paint.Field(at, w.text, text);
    }
}

// The caller must hold the cache's lock. The cache owns the font and drops none, so the pointer
// stays good after the call. A failed load is not remembered, and the next call tries again.
TextFont* FontOf(const std::string& path, int pixelHeight, std::string* error) {
    FontCache& cache = Fonts();
    auto key = std::make_pair(path, pixelHeight);
    auto it = cache.fonts.find(key);
    if (it != cache.fonts.end()) return it->second.get();
    std::unique_ptr<TextFont> f = TextFont::Load(path, (float)pixelHeight, error);
    if (!f) return nullptr;
    return cache.fonts.emplace(key, std::move(f)).first->second.get();
}

}  // namespace

// A closed panel's dialog gives its empty area, and so do its controls. Only direct children of a
// panel's dialog are found. In a panel whose area starts at (4, 24), a combo box at (10, 10) to
// (110, 90) is answered as (14, 34) to (114, 58).
RECT RollupPicture::Where(HWND window) const {
    for (const PanelPlace& p : panels)
        if (p.dialog == window) return p.client;
    const HWND dialog = GetParent(window);
    for (const PanelPlace& p : panels) {
        if (p.dialog != dialog || !dialog || Empty(p.client)) continue;
        const WindowInfo w = QueryWindow(window);
        return Offset(DrawnRect(dialog, w), p.client.left, p.client.top);
    }
    return RECT{};
}

bool DrawRollupPicture(RollupPicture& out, std::string* error, const std::string& fontPath) {
    IRollupWindow* rollup = GetCommandPanelRollup();
    const bool windowShown = !GetCommandPanelRollupState().hidden;
    const int count = rollup->GetNumPanels();

    // The width is taken over all panels, closed and hidden ones too, so the picture does not
    // change width when a panel is opened, closed or hidden.
    int width = 0;
    for (int i = 0; i < count; ++i) {
        RECT c{};
        if (GetClientRect(rollup->GetPanelDlg(i), &c)) width = std::max<int>(width, c.right);
    }

    // Place the panels.
    out.panels.clear();
    // All places are worked out before anything is drawn, because the image needs its final
    // height. An open panel 100 high followed by a closed one gives title 4 to 24, area 24 to 124,
    // title 128 to 148, and a height of 152. With the window hidden only the two margins remain.
    int y = P::kMargin;
    for (int i = 0; windowShown && i < count; ++i) {
        const HWND dlg = rollup->GetPanelDlg(i);
        RECT client{};
        if (IsRollupPanelHidden(i) || !GetClientRect(dlg, &client)) continue;
        if (!out.panels.empty()) y += P::kPanelGap;
        P::PanelPlace p;
        p.dialog = dlg;
        p.title = RECT{P::kMargin, y, P::kMargin + width, y + P::kTitleHeight};
        y += P::kTitleHeight;
        if (rollup->IsPanelOpen(i)) {
            p.client = RECT{P::kMargin, y, P::kMargin + width, y + client.bottom};
            y += client.bottom;
        }
        out.panels.push_back(p);
    }
    out.image = RgbImage(width + 2 * P::kMargin, y + P::kMargin, P::kBackground);

    // Held until the drawing is done, since the painters use fonts shared through the cache.
    std::lock_guard<std::mutex> hold(Fonts().lock);
    for (size_t k = 0; k < out.panels.size(); ++k) {
        const P::PanelPlace& p = out.panels[k];
        TextFont* font = FontOf(fontPath, TextPixelHeight(p.dialog), error);
        // The panels are placed by now, but the image is only partly drawn. Without a panel to
        // draw no font is loaded, so a bad font path goes unnoticed.
        if (!font) return false;
        Painter paint(out.image, *font);
        // Hidden panels have no place in the list, so k is not the rollup's own panel index and
        // must not be used for the title.
        const int index = rollup->GetPanelIndex(p.dialog);

        out.image.Fill(p.title, P::kTitleBar);
        out.image.Frame(p.title, P::kFrame);
        const RECT sign{p.title.left + 4, p.title.top, p.title.left + 4 + P::kTitleHeight, p.title.bottom};
        paint.Text(sign, Empty(p.client) ? L"+" : L"-", P::kText, false, p.title);
        paint.Text(p.title, rollup->GetPanelTitle(index).data(), P::kText, true, p.title);
        if (Empty(p.client)) continue;

        out.image.Fill(p.client, P::kPanel);
        // The spinners are gathered in a pass of their own, because an edit may come before its
        // spinner among the children. Visibility is not asked here, so a hidden spinner still
        // supplies its edit's value.
        std::map<HWND, WindowInfo> spinnerOfEdit;
        const std::vector<HWND> children = ChildWindows(p.dialog);
        for (HWND c : children) {
            WindowInfo w = QueryWindow(c);
            if (w.linkedEdit && ClassIs(w.className, L"SpinnerControl")) spinnerOfEdit[w.linkedEdit] = std::move(w);
        }
        for (HWND c : children) {
            const WindowInfo w = QueryWindow(c);
            if (!w.alive || w.showCmd == SW_HIDE) continue;
            // A control that reaches past its dialog is cut to the dialog's area, and one wholly
            // outside is left out, so no panel draws over the next.
            const RECT at = Intersect(Offset(DrawnRect(p.dialog, w), p.client.left, p.client.top), p.client);
            if (Empty(at)) continue;
            DrawControl(paint, c, w, at, spinnerOfEdit);
        }
    }
    return true;
}

bool WriteRollupPicture(const RollupPicture& picture, const std::string& path, std::string* error) {
    const std::vector<std::uint8_t> png = EncodePng(picture.image);
    // The file is opened only once there is something to write, so a failed encoding leaves an
    // existing file untouched.
    std::FILE* f = png.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
    // The file is closed after a failed write too, but what was written of it stays.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok && error) *error = png.empty() ? "the picture could not be encoded" : "the file cannot be written";
    return ok;
}

}  // namespace qnhost
