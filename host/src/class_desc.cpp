// Class descriptors: published interfaces, block descriptors, edit hooks.
#include "param_maps.h"
#include "plugapi.h"
#include "ifnpub.h"

ClassDesc::~ClassDesc() = default;

FPInterface* ClassDesc::GetInterfaceAt(int i) {
    return i >= 0 && i < interfaces_.Count() ? interfaces_[i] : nullptr;
}

FPInterface* ClassDesc::GetInterface(Interface_ID id) {
    for (FPInterface* f : interfaces_)
        if (f && f->GetID() == id) return f;
    return nullptr;
}

void ClassDesc::AddInterface(FPInterface* fpi) {
    if (!fpi) return;
    for (FPInterface* f : interfaces_)
        if (f == fpi || f->GetID() == fpi->GetID()) return;
    interfaces_.AppendCopy(fpi);
}

ClassDesc2::~ClassDesc2() = default;

// Duplicates are recognised by pointer alone; unlike AddInterface, this does not compare IDs.
void ClassDesc2::AddParamBlockDesc(ParamBlockDesc2* pbd) {
    if (!pbd) return;
    for (ParamBlockDesc2* d : pbDescs_)
        if (d == pbd) return;
    pbDescs_.AppendCopy(pbd);
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDesc(int i) {
    return i >= 0 && i < pbDescs_.Count() ? pbDescs_[i] : nullptr;
}

// Remembers the object being edited so that EndEditParams can tell whether a closing call concerns
// it.
void ClassDesc2::BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG, Animatable*) {
    editIp_ = ip;
    editObj_ = obj;
    qnhost::OpenAutoRollouts(this, obj);
}

void ClassDesc2::EndEditParams(IObjParam*, ReferenceMaker* obj, ULONG, Animatable*) {
    qnhost::CloseAutoRollouts(obj);
    // Ending the edit of some other object leaves the current one in place; a null obj ends
    // whichever is current.
    if (obj == editObj_ || !obj) {
        editObj_ = nullptr;
        editIp_ = nullptr;
    }
}
