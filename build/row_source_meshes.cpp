/*
 * Points a row at the source mesh its build will use and rewrites face material IDs for the
 * combined material. Both work on the shared row table: selection only stores a pointer to a
 * candidate, while the remap changes the candidate meshes themselves, through the row's own ID
 * table.
 */
#include "build/row_source_meshes.h"

#include <algorithm>

#include "build/node_mesh.h"

void SelectRowActiveMesh(Tab<QN_ObjROW>* rows, int row, const QN_RowSettings& settings, bool fullQuality) {
    if (!rows || row < 0 || row >= rows->Count()) return;
    QN_ObjROW& r = (*rows)[row];
    if (fullQuality) {
        r.ActiveMesh = settings.isRenderable ? r.FullMesh : r.EmptyMesh;
        return;
    }
    switch (settings.Preview) {
        case QN_Preview::BasicCopy: r.ActiveMesh = r.BasicMesh; break;
        case QN_Preview::BoxProxy: r.ActiveMesh = r.BoxProxyMesh; break;
        case QN_Preview::Empty: r.ActiveMesh = r.EmptyMesh; break;
        // "Preview" 0, and any value a script may set that names no
        // substitute: the full mesh.
        default: r.ActiveMesh = r.FullMesh; break;
    }
}

void RemapMaterialIDs(Tab<QN_ObjROW>* rows, Mesh* mesh, bool combined, int row) {
    if (!combined || !rows || !mesh || rows->Count() <= 1 || row < 0 || row >= rows->Count()) return;
    const QN_ObjROW& r = (*rows)[row];
    if (!r.MaterialIDMap || r.MaterialIDMap->Count() == 0) return;
    const Tab<std::uint16_t>& map = *r.MaterialIDMap;
    const int entries = map.Count();
    // Slots 0 .. modulus, but never more slots than the table holds.
    const int slots = r.MaterialIDModulus > 0 ? std::min((int)r.MaterialIDModulus + 1, entries) : 1;
    for (int f = 0; f < mesh->getNumFaces(); ++f) {
        // With a modulus of 3 and 10 entries there are 4 slots, so ID 6 reads map[2]; with only 3
        // entries there are 3 slots and ID 6 reads map[0].
        const int id = (int)mesh->getFaceMtlIndex(f);
        mesh->setFaceMtlIndex(f, (MtlID)map[id % slots]);
    }
}

void RemapRowMaterialIDs(Tab<QN_ObjROW>* rows, bool combined, int row) {
    if (!rows || row < 0 || row >= rows->Count()) return;
    QN_ObjROW& r = (*rows)[row];
    // IDs are rewritten in place, so a second call would map the mapped IDs again.
    RemapMaterialIDs(rows, r.FullMesh, combined, row);
    RemapMaterialIDs(rows, r.BoxProxyMesh, combined, row);
}
