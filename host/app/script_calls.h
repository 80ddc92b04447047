// The script engine's calls of published functions: a script naming an
// interface of an object asks the object for it (GetInterface by interface
// ID) and calls one of its functions by ID or by name with the script's
// arguments; the call is checked against the interface's descriptor first,
// as the engine does.
#pragma once
#include "animtbl.h"
#include "ifnpub.h"

namespace qnhost {

struct ScriptCall {
    FPStatus status = FPS_FAIL;  // FPS_FAIL also when the object has no such interface
    FPValue result;
};

ScriptCall CallObjectFunction(Animatable* obj, Interface_ID id, FunctionID fid, FPParams* p = nullptr);
ScriptCall CallObjectFunction(Animatable* obj, Interface_ID id, const MCHAR* name, FPParams* p = nullptr);

}  // namespace qnhost
