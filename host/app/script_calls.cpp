/*
 * Both calls ask the object for the interface and invoke one function by ID; the named form first
 * turns its name into an ID and answers FPS_NO_SUCH_FUNCTION when there is none.
 */
#include "script_calls.h"

#include "maxapi.h"

namespace qnhost {

namespace {
FPInterface* InterfaceOf(Animatable* obj, Interface_ID id) {
    return obj ? dynamic_cast<FPInterface*>(obj->GetInterface(id)) : nullptr;
}
}  // namespace

ScriptCall CallObjectFunction(Animatable* obj, Interface_ID id, FunctionID fid, FPParams* p) {
    ScriptCall call;
    FPInterface* fpi = InterfaceOf(obj, id);
    if (!fpi) return call;
    Interface* ip = GetCOREInterface();
    // The call is made at time 0 when there is no core interface.
    call.status = fpi->Invoke(fid, ip ? ip->GetTime() : 0, call.result, p);
    return call;
}

ScriptCall CallObjectFunction(Animatable* obj, Interface_ID id, const MCHAR* name, FPParams* p) {
    FPInterface* fpi = InterfaceOf(obj, id);
    if (!fpi) return ScriptCall{};
    const FunctionID fid = fpi->FindFn(name);
    if (fid == FP_NO_FUNCTION) {
        ScriptCall call;
        call.status = FPS_NO_SUCH_FUNCTION;
        return call;
    }
    return CallObjectFunction(obj, id, fid, p);
}

}  // namespace qnhost
