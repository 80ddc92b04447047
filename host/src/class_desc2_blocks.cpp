// The parameter-block side of ClassDesc2: finding a declared block by ID and
// creating the automatic blocks of a new object.
#include "iparamb2.h"
#include "plugapi.h"

ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(BlockID id) {
    for (int i = 0; i < NumParamBlockDescs(); ++i) {
        ParamBlockDesc2* d = GetParamBlockDesc(i);
        if (d && d->ID == id) return d;
    }
    return nullptr;
}

// Each block declared with P_AUTO_CONSTRUCT is created for the owner and put
// in the owner's reference slot named by the declaration.
void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
    if (!owner) return;
    for (int i = 0; i < NumParamBlockDescs(); ++i) {
        ParamBlockDesc2* d = GetParamBlockDesc(i);
        if (!d || !(d->flags & P_AUTO_CONSTRUCT) || d->ref_no < 0) continue;
        IParamBlock2* pb = CreateParameterBlock2(d, owner);
        if (owner->ReplaceReference(d->ref_no, pb) != REF_SUCCEED) pb->DeleteThis();
    }
}
