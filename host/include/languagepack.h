// Language packs: a module's texts come from the resources of the language
// the host runs in.
#pragma once
#include "win_types.h"

namespace MaxSDK {
namespace Util {
// Makes the module's resource lookups use the host's language-pack locale.
// The stand-in has one language; it records the call (host_records.h).
QN_HOST_EXPORT void UseLanguagePackLocale(HINSTANCE module = nullptr);
}  // namespace Util
}  // namespace MaxSDK
