// The module's resources, generated at build time from resources/QuarnelMorlex.rc
// (tools/rc_to_cpp.py); DllMain registers them with the host's resource loader.
#pragma once
#include "module_resources.h"

const ResourceTable* ModuleResourceTable();
