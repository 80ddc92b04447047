// The stored values of the row's mode parameters, by name. The parameters
// stay plain ints in the block and in QN_RowSettings (a script may store any
// value, and an unknown value keeps its own meaning in each reader), so each
// mode is an unscoped enum inside its own namespace: it compares with the
// stored int directly and reads as QN_Distribution::Strip.
#pragma once

// "Distribution": how the row is laid along the path.
namespace QN_Distribution {
enum Value : int {
    Strip = 0,          // one continuous strip bent along the path (deform engine)
    Even = 1,           // copies at even steps along the path
    AtKnots = 2,        // copies at chosen knots of the path
    PerSegment = 3,     // copies segment by segment between cut knots
    TilesOrEnds = 4,    // "Distance" >= 0: fitted tiles per run (deform engine);
                        // < 0: copies at the segment ends only (clone engine)
};
// Rows that go to the deform engine at least for some "Distance" place
// nothing for other rows and are optimised only on request.
constexpr bool IsDeformKind(int d) { return d == Strip || d == TilesOrEnds; }
}  // namespace QN_Distribution

// "DistributionType": which knots a row with knot placement uses.
namespace QN_DistributionType {
enum Value : int {
    None = -1,
    CornerKnots = 0,    // knots that are not smooth
    AllKnots = 1,
    VertexSelection = 2,  // the path's current vertex selection
    NamedSelection = 3,   // the path's selection set "DistributionSelSet"
    LinkedRow = 4,        // where the linked row placed its copies
};
// Types that take their knots from a selection of the path.
constexpr bool IsSelection(int t) { return t == VertexSelection || t == NamedSelection; }
}  // namespace QN_DistributionType

// "Filling": what limits the number of copies.
namespace QN_Filling {
enum Value : int {
    None = 0,
    ByDistance = 1,     // as many as "Distance" allows
    ByRepeat = 2,       // "RepeatX" copies, the spacing stretched to fit
};
}  // namespace QN_Filling

// "CutType": whether "OffsetStart" and "OffsetEnd" cut the used range of
// the path. Values 2 and 3 are 0 and 1 with the corner variant; parameter
// evaluation folds them back except on per-segment rows at corner knots.
namespace QN_CutType {
enum Value : int {
    Whole = 0,
    Trimmed = 1,
    WholeCornerVariant = 2,
    TrimmedCornerVariant = 3,
};
constexpr int kCornerVariantStep = WholeCornerVariant - Whole;
}  // namespace QN_CutType

// "CutTypeCorner": what the corner gaps ("OffsetStartCorner",
// "OffsetEndCorner") do at cut knots.
namespace QN_CutTypeCorner {
enum Value : int {
    DropInGaps = 0,     // copies that would fall into a gap are left out
    CutAtGaps = 1,      // segments are shortened by the gaps and cut there
};
}  // namespace QN_CutTypeCorner

// The row record's CornerCut, handed to rows linked to it.
namespace QN_CornerCut {
enum Value : int {
    None = -1,
    CutWithGaps = 1,    // the last clone build cut corners with corner gaps
};
}  // namespace QN_CornerCut

// "CornerType": which corner knots of a "CornerKnots" row take copies.
namespace QN_CornerType {
enum Value : int {
    Any = 0,
    FirstOfOpen = 1,    // knot 0 of an open spline only
    LastOfOpen = 2,     // the last knot of an open spline only
    TurnPositive = 3,   // inner knots turning one way
    TurnNegative = 4,   // inner knots turning the other way
};
}  // namespace QN_CornerType

// "Preview": the substitute a viewport build uses for the source.
namespace QN_Preview {
enum Value : int {
    Full = 0,
    BasicCopy = 1,      // optimised above a vertex count
    BoxProxy = 2,
    Empty = 3,
};
}  // namespace QN_Preview

// "MaterialType": the material of the object's node.
namespace QN_MaterialType {
enum Value : int {
    Combined = 0,       // one multi-material made from the sources' materials
    Own = 1,            // the node's own material
};
}  // namespace QN_MaterialType

// "AlignType": how copies are turned along the path.
namespace QN_AlignType {
enum Value : int {
    FollowPath = 0,
    Flat = 1,           // heading only, no banking
};
}  // namespace QN_AlignType

// "PivotAlign": nine positions of a 3 x 3 grid, row by row from the top left.
namespace QN_PivotAlign {
enum Value : int {
    TopLeft = 0, TopCentre = 1, TopRight = 2,
    MiddleLeft = 3, Centre = 4, MiddleRight = 5,
    BottomLeft = 6, BottomCentre = 7, BottomRight = 8,
};
constexpr int kCount = 9;
constexpr int kColumns = 3;
}  // namespace QN_PivotAlign

// "UseGeometryLinkPivot": the alignment point of a row's source.
namespace QN_GeometryLinkPivot {
enum Value : int {
    Point = 0,          // the source node's pivot
    BoxGrid = 1,        // the "PivotAlign" point of the bounding box
    GeometryGrid = 2,   // the same point snapped to the geometry
};
}  // namespace QN_GeometryLinkPivot

// The rollups' pick mode (`PickMode`): which node a viewport pick chooses.
namespace QN_PickMode {
enum Value : int {
    None = 0,     // no pick mode
    End = 1,      // asked to end the running pick mode; no pick mode
    Replace = 2,  // the node of the selected row
    Add = 3,      // nodes added to the source list, one pick after another
    Path = 4,     // the path
};
}  // namespace QN_PickMode
