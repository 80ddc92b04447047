// Node validation of the molding object's pick buttons and scripts: a node
// already in "NodeList" is refused, and so is a node that depends on the
// object (its own node, or anything referencing it), which would close a
// reference loop. An empty candidate is refused: there is nothing to add.
#include "object/molding_object_validator.h"

#include "animtbl.h"
#include "inode.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"

BOOL QuarnelMoldingObjectValidatorClass::Validate(PB2Value& v) {
    INode* c = dynamic_cast<INode*>(v.r);
    if (!c || !Object) return FALSE;
    IParamBlock2* pb = Object->ParamBlock;
    if (pb) {
        const int n = pb->Count(pb_NodeList);
        for (int i = 0; i < n; ++i)
            if (pb->GetINode(pb_NodeList, 0, i) == c) return FALSE;
    }
    c->ClearAFlag(A_DEPENDENCY_TEST);
    Object->NotifyDependents(FOREVER, 0, REFMSG_TEST_DEPENDENCY, NOTIFY_ALL, TRUE);
    return c->TestAFlag(A_DEPENDENCY_TEST) ? FALSE : TRUE;
}
