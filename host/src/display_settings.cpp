// Viewport-wide settings: retained mode and display gamma.
#include "Graphics/IDisplayManager.h"
#include "gamma.h"
#include <atomic>
#include <cmath>

namespace {
std::atomic<bool> retainedMode{true};
}

namespace MaxSDK {
namespace Graphics {
bool IsRetainedModeEnabled() { return retainedMode.load(); }
}  // namespace Graphics
}  // namespace MaxSDK

namespace qnhost {
void SetRetainedModeEnabled(bool on) { retainedMode.store(on); }
}  // namespace qnhost

GammaMgr gammaMgr;

UWORD GammaMgr::DisplayGammaCorrect16(UWORD v) const {
    if (!enable || dispGamma == 1.0f || !(dispGamma > 0.0f)) return v;
    double x = std::pow(v / 65535.0, 1.0 / dispGamma);
    return (UWORD)(x * 65535.0 + 0.5);
}
