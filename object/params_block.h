// The parameter block "params" of the molding object: its IDs, the module's
// one descriptor, and the two tables of ID ranges through which every
// per-row table is found.
//
// Per-row scheme: row i is entry i of "NodeList". A proxied setting n keeps
// its per-row values in the table 10000 + n (which carries the name) and has
// an unnamed, transient scalar proxy n that shows the selected row's entry;
// a table-only setting is a table under its own ID. Every per-row table holds
// one entry per "NodeList" entry.
#pragma once
#include "iparamb2.h"

// Block identity.
#define QN_PARAMS_BLOCK_ID 0
#define QN_PARAMS_BLOCK_VERSION 18

// The table that holds the per-row values of proxied setting n.
#define QN_ROW_TAB(n) ((ParamID)(10000 + (n)))

// Rollout map IDs, in panel order.
enum QN_ParamsMapID : MapID {
    qn_map_hidden = 9,
    qn_map_base = 1,
    qn_map_params = 3,
    qn_map_advanced = 7,
    qn_map_update = 4,
    qn_map_about = 5,
};

// Parameter IDs. A proxied setting has its proxy under this ID and its table
// under QN_ROW_TAB(ID).
enum QN_ParamID : ParamID {
    pb_Length = 0,
    pb_Width = 1,
    pb_Height = 2,
    pb_RotationX = 3,
    pb_RotationY = 4,
    pb_RotationZ = 5,
    pb_Interpolation = 6,
    pb_OffsetStart = 7,
    pb_OffsetEnd = 8,
    pb_RepeatX = 9,
    pb_Surface = 10,
    pb_NodeList = 11,
    pb_MirrorXY = 12,
    pb_MirrorXZ = 13,
    pb_MirrorYZ = 14,
    pb_PivotAlign = 15,
    pb_OffsetX = 16,
    pb_OffsetY = 17,
    pb_OffsetZ = 18,
    pb_Weld = 19,
    pb_AlignType = 20,
    pb_Distance = 21,
    pb_AutoUpdate = 22,
    pb_Preview = 23,
    pb_LockSize = 24,
    pb_LockedSizes = 25,
    pb_Distribution = 26,
    pb_DistributionSelSet = 27,
    pb_Filling = 28,
    pb_CutType = 29,
    pb_SelectedNodeIndex = 30,
    pb_DummySize = 31,
    pb_WeldTreshold = 32,
    pb_UserMaterial = 33,         // the node's own material, kept while the combined one is in use
    pb_MaterialType = 34,
    pb_MeasuredSizes = 35,        // measured source size per row; -1 not yet measured
    pb_AdaptiveInterpolation = 36,
    pb_LinkToSpline = 37,
    pb_DataVersion = 38,          // stored data version
    pb_isRenderable = 40,
    pb_ShadeSelected = 41,
    pb_DefaultMaterials = 42,     // materials made for sources without one
    pb_DistributionType = 43,
    pb_DistributionGeometry = 44,
    pb_CutTypeCorner = 45,
    pb_OffsetStartCorner = 46,
    pb_OffsetEndCorner = 47,
    pb_ModelVersion = 48,
    pb_UseGeometryLinkPivot = 49,
    pb_CornerType = 50,
    pb_UseLocalRotation = 51,
    pb_UseObjectSize = 52,
    pb_ProcessSplinesSeparately = 53,
    pb_DistanceFromeCenter = 54,
};

// An inclusive range of parameter IDs.
struct QN_ParamRange {
    ParamID First;
    ParamID Last;
};

// The proxied settings: (0,9), (12,24), 32, 36, 40, (46,47), (51,52), 54.
inline constexpr int QN_NUM_PROXIED_RANGES = 8;
extern const QN_ParamRange ProxiedParamRanges[QN_NUM_PROXIED_RANGES];
// The table-only settings: (25,29), 35, (43,45), (49,50).
inline constexpr int QN_NUM_ROW_TABLE_RANGES = 4;
extern const QN_ParamRange RowTableParamRanges[QN_NUM_ROW_TABLE_RANGES];

// Calls fn(tableID) for every per-row table: the proxied ranges first (as
// 10000 + n), then the table-only ranges, each in order.
template <class Fn>
void ForEachRowTable(Fn&& fn) {
    for (const QN_ParamRange& r : ProxiedParamRanges)
        for (int n = r.First; n <= r.Last; ++n) fn(QN_ROW_TAB(n));
    for (const QN_ParamRange& r : RowTableParamRanges)
        for (int n = r.First; n <= r.Last; ++n) fn((ParamID)n);
}

// The module's descriptor of "params" (built at static initialisation, owned
// by the molding object's class descriptor).
ParamBlockDesc2* GetQuarnelMoldingParamsDesc();
