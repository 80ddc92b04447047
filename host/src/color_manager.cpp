// The colour manager: a table of theme colours, settable by the host. It
// starts with the default dark theme.
#include <algorithm>
#include <cmath>
#include <map>

#include "iColorMan.h"

namespace {

BYTE Channel(float c) { return (BYTE)std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f); }

Point3 FromRgb(int r, int g, int b) { return Point3(r / 255.0f, g / 255.0f, b / 255.0f); }

// The dark theme's colours. The host documents the indexes and what each
// colours but not its values: these are our own, chosen to match the grey
// panels of the dark theme with light text and a blue for pressed buttons
// and highlighted items.
std::map<int, Point3> DarkTheme() {
    return {
        {(int)kBackground, FromRgb(68, 68, 68)},
        {(int)kText, FromRgb(220, 220, 220)},
        {(int)kActiveCommand, FromRgb(86, 138, 198)},
        {(int)kHilight, FromRgb(100, 100, 100)},
        {(int)kShadow, FromRgb(40, 40, 40)},
        {(int)kWindow, FromRgb(44, 44, 44)},
        {(int)kActiveCaption, FromRgb(96, 96, 96)},
        {(int)kToolTipBackground, FromRgb(40, 40, 40)},
        {(int)kToolTipText, FromRgb(220, 220, 220)},
        {(int)kHilightText, FromRgb(255, 255, 255)},
        {(int)kWindowText, FromRgb(220, 220, 220)},
        {(int)kItemHilight, FromRgb(72, 110, 160)},
        {(int)kSubObjectColor, FromRgb(64, 128, 255)},
        {(int)k3dDarkShadow, FromRgb(28, 28, 28)},
    };
}

class ColorTable : public IColorManager {
public:
    COLORREF GetColor(int id, int state) override {
        const Point3 c = GetColorAsPoint3(id, state);
        return RGB(Channel(c.x), Channel(c.y), Channel(c.z));
    }
    // An index the theme has no colour for answers mid grey.
    Point3 GetColorAsPoint3(int id, int) override {
        auto it = colors_.find(id);
        return it == colors_.end() ? Point3(0.5f, 0.5f, 0.5f) : it->second;
    }
    void SetColor(int id, Point3 color) override { colors_[id] = color; }

private:
    std::map<int, Point3> colors_ = DarkTheme();
};

}  // namespace

IColorManager* GetColorManager() {
    static ColorTable table;
    return &table;
}
