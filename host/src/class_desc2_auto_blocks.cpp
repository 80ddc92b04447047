// ClassDesc2::MakeAutoParamBlocks: the blocks declared with P_AUTO_CONSTRUCT
// are created for a new object and put in its reference slot.
#include "iparamb2.h"
#include "plugapi.h"

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
    if (!owner) return;
    for (int i = 0; i < NumParamBlockDescs(); ++i) {
        ParamBlockDesc2* d = GetParamBlockDesc(i);
        if (!d || !(d->flags & P_AUTO_CONSTRUCT) || d->ref_no < 0) continue;
        IParamBlock2* pb = CreateParameterBlock2(d, owner);
        if (owner->ReplaceReference(d->ref_no, pb) != REF_SUCCEED) pb->DeleteThis();
    }
}
