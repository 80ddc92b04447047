// Row links and the dirty walks along them. A placement-linked row takes its
// placement from the row whose source node is its "DistributionGeometry"
// node; the walks spread a row's dirty flag downstream (to the rows placed by
// it) or upstream (to the rows it is placed by). Every walk ends after as
// many steps as "NodeList" has nodes, so cyclic links terminate. Links are
// read from the block each time; nothing is cached.
#include <algorithm>
#include <unordered_set>

#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"

namespace {

int RowDistribution(IParamBlock2* pb, int row) { return pb->GetInt(pb_Distribution, 0, row); }

INode* LinkNode(IParamBlock2* pb, int row) { return pb->GetINode(pb_DistributionGeometry, 0, row); }

}  // namespace

bool QuarnelMoldingObject::IsLinkedRow(int row) {
    if (!ParamBlock || row < 0) return false;
    const int d = RowDistribution(ParamBlock, row);
    return (d == QN_Distribution::AtKnots || d == QN_Distribution::PerSegment || d == QN_Distribution::TilesOrEnds) &&
           ParamBlock->GetInt(pb_DistributionType, 0, row) == QN_DistributionType::LinkedRow;
}

bool QuarnelMoldingObject::IsGeometryLinkedRow(int row) { return IsGeometryLinkedRowAt(0, row); }

void QuarnelMoldingObject::ReplaceLinkTarget(int row, INode* oldNode, INode* newNode) {
    if (!ParamBlock || !oldNode) return;
    const int n = ParamBlock->Count(pb_DistributionGeometry);
    for (int r = 0; r < n; ++r)
        if (r != row && LinkNode(ParamBlock, r) == oldNode) ParamBlock->SetValue(pb_DistributionGeometry, 0, newNode, r);
}

void QuarnelMoldingObject::MarkLinkedRowsDirty(int row, int depth) {
    if (RowTable.Count() == 0 || row < 0 || row >= RowTable.Count()) return;
    RowTable[row].Dirty = 1;
    if (!ParamBlock || depth > ParamBlock->Count(pb_NodeList)) return;
    const int d = RowDistribution(ParamBlock, row);
    if (QN_Distribution::IsDeformKind(d)) return;  // such rows place nothing
    INode* source = RowTable[row].Node;
    if (!source) return;  // an empty link node links to nothing
    for (int r = 0; r < RowTable.Count(); ++r) {
        if (r == row || RowTable[r].Dirty || !IsLinkedRow(r) || LinkNode(ParamBlock, r) != source) continue;
        RowTable[r].Dirty = 1;
        MarkLinkedRowsDirty(r, depth + 1);
    }
}

void QuarnelMoldingObject::MarkLinkedRowsDirtyFrom(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, RowTable.Count() - 1);
    if (first >= last) {
        if (first == last) MarkLinkedRowsDirty(first, 0);
        return;
    }
    // The nodes of the range's rows that place others, as each row's own
    // walk would take them; the rows of the range themselves are marked.
    std::unordered_set<INode*> sources;
    for (int row = first; row <= last; ++row) {
        RowTable[row].Dirty = 1;
        if (!ParamBlock || QN_Distribution::IsDeformKind(RowDistribution(ParamBlock, row))) continue;
        if (RowTable[row].Node) sources.insert(RowTable[row].Node);
    }
    if (sources.empty()) return;
    for (int r = 0; r < RowTable.Count(); ++r) {
        if (RowTable[r].Dirty || !IsLinkedRow(r) || !sources.contains(LinkNode(ParamBlock, r))) continue;
        RowTable[r].Dirty = 1;
        MarkLinkedRowsDirty(r, 1);
    }
}

void QuarnelMoldingObject::MarkLinkTargetsDirty(int row, int depth) {
    if (RowTable.Count() == 0 || row < 0 || row >= RowTable.Count()) return;
    RowTable[row].Dirty = 1;
    if (!ParamBlock || depth > ParamBlock->Count(pb_NodeList)) return;
    const int d = RowDistribution(ParamBlock, row);
    if (QN_Distribution::IsDeformKind(d) || !IsLinkedRow(row)) return;
    INode* link = LinkNode(ParamBlock, row);
    if (!link) return;
    for (int r = 0; r < RowTable.Count(); ++r) {
        if (r == row || RowTable[r].Dirty || RowTable[r].Node != link) continue;
        RowTable[r].Dirty = 1;
        MarkLinkTargetsDirty(r, depth + 1);
    }
}
