// The host's colour manager: the user-interface colours of the current
// theme, by colour index. The host application can set them.
#pragma once
#include "maxheap.h"
#include "point3.h"
#include "win_types.h"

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
