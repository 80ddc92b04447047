// MNMesh plane slicing.
#include "mnmesh.h"

bool MNMesh::Slice(Point3 N, float offset, float thresh, bool split, bool remove, bool flaggedFacesOnly, DWORD faceFlags) {
    (void)N; (void)offset; (void)thresh; (void)split; (void)remove; (void)flaggedFacesOnly; (void)faceFlags;
    return false;
}
