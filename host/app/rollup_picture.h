// A picture of the command panel's rollup window as it stands, drawn
// headlessly from the window model: the panels top to bottom, each a title
// bar (its title, "-" when open, "+" when closed) and, when open, its
// rollout dialog with every visible control at its place.
//
// Places: a control's rectangle is its template rectangle in dialog units,
// converted to pixels by the host when the dialog was made (MapDialogRect:
// a horizontal unit is a quarter and a vertical unit an eighth of the
// template font's base units; the 8-point templates give 2 pixels a unit),
// offset by the dialog's origin in the picture. Text is DejaVu Sans at a
// pixel height of 13/16 of the dialog's vertical base unit (13 pixels for
// 8-point templates).
//
// What is shown of each control: static texts (wrapped when the control is
// more than one line high), check boxes and radio buttons with their state,
// push and custom buttons with their text, pressed when checked (in the
// button's highlight colour when it has one), combo boxes as their closed
// field with the selected item's text, edits with their text or the value
// of the spinner that shows its value in them, spinners as their arrows,
// list views with their rows (the colour swatch of the first column, the
// text of the second, the link image of the third; selected rows marked).
// A disabled control, or an edit whose spinner is disabled, is drawn
// greyed; hidden controls, hidden panels and everything of a hidden rollup
// window are left out. The same window state gives the same picture.
#pragma once
#include <string>
#include <vector>

#include "text_raster.h"

namespace qnhost {

// The font of the pictures (Debian package fonts-dejavu-core).
inline constexpr const char* kRollupFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct RollupPicture {
    // Layout, in pixels.
    static constexpr int kMargin = 4;        // around the panels
    static constexpr int kTitleHeight = 20;  // a panel's title bar
    static constexpr int kPanelGap = 4;      // below every panel
    // A combo box's closed field is this many dialog units high at most.
    static constexpr int kComboFieldUnits = 12;

    // Colours.
    static constexpr Rgb kBackground{52, 52, 52};
    static constexpr Rgb kPanel{68, 68, 68};
    static constexpr Rgb kTitleBar{96, 96, 96};
    static constexpr Rgb kText{224, 224, 224};
    static constexpr Rgb kDisabledText{122, 122, 122};
    static constexpr Rgb kFrame{36, 36, 36};
    static constexpr Rgb kField{44, 44, 44};
    static constexpr Rgb kButtonFace{90, 90, 90};
    static constexpr Rgb kPressed{86, 138, 198};
    static constexpr Rgb kSelection{72, 110, 160};

    struct PanelPlace {
        HWND dialog = nullptr;
        RECT title{};   // the title bar
        RECT client{};  // the dialog's area; empty when the panel is closed
    };

    RgbImage image;
    std::vector<PanelPlace> panels;  // the panels drawn, top to bottom

    // Where a window lands in the picture: a dialog of an open panel its
    // area, one of its controls the rectangle the control is drawn in (its
    // closed field for a combo box), whether the control is visible or not.
    // Empty for anything else.
    RECT Where(HWND window) const;
};

// Draws the rollup window; false with the reason when the font cannot be
// loaded (nothing else fails).
bool DrawRollupPicture(RollupPicture& out, std::string* error, const std::string& fontPath = kRollupFontPath);

// Writes the picture as PNG; false with the reason when it cannot.
bool WriteRollupPicture(const RollupPicture& picture, const std::string& path, std::string* error);

}  // namespace qnhost
