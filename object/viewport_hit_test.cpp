// Hit testing in the viewports and picking a row with Ctrl + click.
#include "maxapi.h"
#include "object/object_icon.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "windows.h"

namespace {
constexpr int kHitPixelTolerance = 4;
constexpr int kHitAbortOnHitFlag = 8;
}  // namespace

// The icon, the origin marker and the merged mesh are tested against one region, and a hit on any
// of them makes the result nonzero. Picking a row is a side effect that leaves the result as it
// is.
int QuarnelMoldingObject::HitTest(TimeValue t, INode* inode, int type, int crossing, int flags, IPoint2* p,
                                  ViewExp* vpt) {
    if (!vpt || !vpt->IsAlive() || !inode || !p) return 0;
    GraphicsWindow* gw = vpt->getGW();
    if (!gw) return 0;
    HitRegion hr;
    MakeHitRegion(hr, type, crossing, kHitPixelTolerance, p);
    gw->setHitRegion(&hr);
    const DWORD savedLimits = gw->getRndLimits();
    gw->setTransform(inode->GetObjectTM(t));
    // In pick mode the window records hits instead of drawing, so lighting is not needed. The
    // saved limits are restored before returning.
    const DWORD pickLimits = (savedLimits | GW_PICK) & ~(DWORD)(GW_ILLUM | GW_Z_BUFFER);
    gw->setRndLimits(pickLimits);
    gw->clearHitCode();

    if (ShowIcon) DrawObjectIcon(vpt, DummySize);
    gw->setRndLimits(pickLimits | GW_Z_BUFFER);
    Point3 origin(0.0f, 0.0f, 0.0f);
    gw->marker(&origin, X_MRKR);
    gw->setRndLimits(pickLimits);
    int result = gw->checkHitCode() | ViewportMesh.select(gw, gw->getMaterial(), &hr, FALSE, 1);

    // Row picking: Ctrl + left button, a point click on the selected node.
    if (inode->Selected() && GetCOREInterface()->GetSelNodeCount() == 1 && type == HITTYPE_POINT &&
        GetAsyncKeyState(VK_CONTROL) && GetAsyncKeyState(VK_LBUTTON)) {
        // Rows are tried in table order and the first hit wins, so where rows 1 and 3 overlap, row
        // 1 is selected. A stale row is refreshed first, because a viewport build leaves its
        // result mesh empty.
        for (int i = 0; i < RowTable.Count(); ++i) {
            if (RowTable[i].ResultStale) RebuildRowSourceMesh(i);
            Mesh* rowMesh = RowTable[i].ResultMesh;
            if (rowMesh && rowMesh->select(gw, gw->getMaterial(), &hr, (flags & kHitAbortOnHitFlag) != 0, 1)) {
                SetSelection(i);
                UIDirty = 1;
                break;
            }
        }
    }
    gw->setRndLimits(savedLimits);
    return result;
}
