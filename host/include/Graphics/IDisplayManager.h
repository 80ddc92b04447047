// Whether the viewports run in retained mode.
#pragma once
#include "../win_types.h"

namespace MaxSDK {
namespace Graphics {
QN_HOST_EXPORT bool IsRetainedModeEnabled();
}  // namespace Graphics
}  // namespace MaxSDK

namespace qnhost {
// Host side: switches the viewports between retained and legacy mode
// (retained by default).
QN_HOST_EXPORT void SetRetainedModeEnabled(bool on);
}  // namespace qnhost
