// What an object asks of the retained-mode viewports.
#pragma once

namespace MaxSDK {
namespace Graphics {
enum ObjectDisplayRequirement {
    ObjectDisplayRequireDefault = 0,
    // The host also calls the object's legacy Display on every redraw.
    ObjectDisplayRequireLegacyDisplayMode = 1,
};
}  // namespace Graphics
}  // namespace MaxSDK
