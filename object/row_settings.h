// The values of one row read from the parameter block for one build, plus
// the build context the row build adds. Copies are member by member: the
// selection-set name is copied, every pointer is shared (the tables and
// shapes it points to are not duplicated and not owned by the copy).
#pragma once
#include "bitarray.h"
#include "maxtypes.h"
#include "point3.h"
#include "strclass.h"
#include "tab.h"
#include "win_types.h"

class IParamBlock2;
class BezierShape;
class QN_ObjROW;
class QN_Knot;

class QN_RowSettings {
public:
    int PivotAlign = 0;                 // pivot alignment 0..8
    Point3 Offset;                      // ("OffsetX", "OffsetY", "OffsetZ")
    Point3 LinkedOffset;                // LastOffset of the row this row is linked to
    int Interpolation = 0;              // a stored value above 100 reads as 0
    int UseLocalRotation = 0;
    BYTE AlignTypeFlat = 1;             // "AlignType" equals 1
    int Weld = 0;
    float OffsetStart = 0.0f;
    float OffsetEnd = 0.0f;
    float OffsetStartCorner = 0.0f;
    float OffsetEndCorner = 0.0f;
    int RepeatX = 0;
    int Distribution = 1;
    int DistributionType = 1;
    int CutType = 0;
    int CutTypeCorner = 0;
    int LinkedCornerCut = 0;            // CornerCut of the row this row is linked to
    float FittedLength = 0.0f;          // fitted source length along the path
    float LinkedFittedLength = 0.0f;    // the same for the linked row
    int Filling = 1;
    int UseGeometryLinkPivot = 1;
    int CornerType = 0;
    WStr DistributionSelSet;            // named vertex selection set of the path shape
    Tab<BitArray>* SelSetSelections = nullptr;  // one selection per spline; the object's
    Tab<BitArray>* VertexSelections = nullptr;  // current vertex selection; the object's
    float Distance = 0.0f;
    BYTE Evaluated = 0;                 // the record holds a complete evaluation
    float WeldTreshold = 0.0f;
    float TileWidth = 0.0f;             // Y extent of the fitted tile (deform engine's copy)
    float TileLength = 0.0f;            // X extent after overlap clipping (deform engine's copy)
    BYTE SourceFitted = 0;
    int AdaptiveInterpolation = 0;
    int isRenderable = 0;
    int Preview = 0;
    BYTE FittedTiles = 0;               // the deform engine uses its fitted tile variant
    float TileGap = 0.0f;               // gap between repeated tiles
    BYTE GivenKnotsOwned = 0;           // GivenKnots was allocated by the row build
    IParamBlock2* ParamBlock = nullptr;
    int RowIndex = 0;
    TimeValue Time = 0;
    BYTE FullQuality = 0;               // render or conversion build
    Tab<QN_ObjROW>* Rows = nullptr;     // the object's row table
    BYTE CombinedMaterial = 0;          // "MaterialType" is 0
    BYTE MakeKnotGaps = 0;
    int ProcessSplinesSeparately = 0;
    int DistanceFromeCenter = 0;
    BezierShape* LinkedShape = nullptr; // PathShape of the linked row; not owned
    Tab<QN_Knot>* GivenKnots = nullptr; // owned only while GivenKnotsOwned is set
    Tab<QN_Knot>* SplineKnotList = nullptr;
    int ModelVersion = -1;
    float PathScale = 1.0f;
    float LinkedPathScale = 1.0f;

    QN_RowSettings() = default;
    QN_RowSettings(const QN_RowSettings&) = default;
    QN_RowSettings& operator=(const QN_RowSettings&) = default;
    ~QN_RowSettings() = default;
};
