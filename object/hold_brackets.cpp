// The object's nested undo brackets. The object counts the holds it opened
// (HoldDepth) and the super holds (SuperHoldDepth), so that nested edits
// make one undo step: the one super hold opens with the first super begin
// and closes with the accept that closes the last open hold. Begin and accept are skipped while the host restores
// or redoes; begin also while hold suppression is on (between the host's
// notifications before and after nodes are deleted).
#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"

void QuarnelMoldingObject::HoldBegin(bool super) {
    if (HoldSuppressed || theHold.RestoreOrRedoing()) return;
    if (super) {
        if (SuperHoldDepth == 0) {
            // A plain hold already open is closed first, so the super hold
            // starts fresh.
            if (HoldDepth != 0) {
                theHold.Accept(GetString(0));
                --HoldDepth;
            }
            theHold.SuperBegin();
        }
        ++SuperHoldDepth;
    }
    theHold.Begin();
    ++HoldDepth;
}

void QuarnelMoldingObject::HoldAccept(const MCHAR* label) {
    if (theHold.RestoreOrRedoing()) return;
    if (HoldDepth != 0) {
        theHold.Accept(label);
        --HoldDepth;
    }
    if (SuperHoldDepth != 0) {
        if (HoldDepth == 0) {
            theHold.SuperAccept(label);
            SuperHoldDepth = 0;
        } else if (SuperHoldDepth > HoldDepth) {
            // Super holds are the outermost of the object's holds, so the
            // hold just accepted was a super one only when more super holds
            // are counted than holds remain open. A plain hold accepted
            // inside a super hold leaves the super hold counted, so that the
            // last accept still closes it.
            SuperHoldDepth = HoldDepth;
        }
    }
}

void QuarnelMoldingObject::HoldCancel() {
    if (HoldDepth != 0) {
        theHold.Cancel();
        --HoldDepth;
    }
    if (SuperHoldDepth != 0 && HoldDepth == 0) {
        theHold.SuperCancel();
        SuperHoldDepth = 0;
    }
}
