// MNMesh border welding.
#include "mnmesh.h"

bool MNMesh::WeldBorderVerts(float thresh, DWORD flag) {
    (void)thresh; (void)flag;
    return false;
}
