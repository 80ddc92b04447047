// The host's colour manager: the user-interface colours of the current
// theme, by colour index. The host application can set them.
#pragma once
#include "maxheap.h"
#include "point3.h"
#include "win_types.h"

typedef DWORD ColorId;

// The theme's colour indexes.
const ColorId kBackground = 0;          // every window's background
const ColorId kText = 1;                // static and button text
const ColorId kActiveCommand = 4;       // pressed command-mode buttons
const ColorId kHilight = 5;             // a button's lit edge
const ColorId kShadow = 6;              // a button's shaded edge
const ColorId kWindow = 7;              // edit fields and lists
const ColorId kActiveCaption = 8;       // the active window's title
const ColorId kToolTipBackground = 9;
const ColorId kToolTipText = 10;
const ColorId kHilightText = 11;        // text on a highlighted item
const ColorId kWindowText = 12;         // text in edit fields and lists
const ColorId kItemHilight = 13;        // a highlighted item's background
const ColorId kSubObjectColor = 14;     // sub-object selection
const ColorId k3dDarkShadow = 15;

class IColorManager : public MaxHeapOperators {
public:
    virtual ~IColorManager() = default;
    // The colour with this index as a COLORREF (state 0: normal).
    virtual COLORREF GetColor(int id, int state = 0) = 0;
    // The same colour as channels in 0 .. 1.
    virtual Point3 GetColorAsPoint3(int id, int state = 0) = 0;
    // Host side: sets colour id (channels in 0 .. 1).
    virtual void SetColor(int id, Point3 color) = 0;
};

QN_HOST_EXPORT IColorManager* GetColorManager();
