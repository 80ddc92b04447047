// Display gamma: the host's correction of colour channel values for the
// viewports. The stand-in's display gamma is 1 unless the host sets another.
#pragma once
#include "maxtypes.h"

class GammaMgr {
public:
    BOOL enable = FALSE;
    float dispGamma = 1.0f;
    // Corrects a 16-bit channel value (0..65535) for the display.
    QN_HOST_EXPORT UWORD DisplayGammaCorrect16(UWORD v) const;
    float GetDisplayGamma() const { return dispGamma; }
    void SetDisplayGamma(float g) { dispGamma = g; }
};

QN_HOST_EXPORT extern GammaMgr gammaMgr;
