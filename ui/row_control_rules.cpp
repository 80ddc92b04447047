/*
 * Turns the settings of the selected row into one set of control states by looking them up in
 * constant tables. ComputeRowControlStates first folds "Distribution" and "DistributionType" into
 * two keys of one bit each. The first matching row of the combo and spinner tables then gives the
 * masks of what is on, and "Filling" takes bits away again. The exported column tables use the
 * same bits to name the controls behind them, so a new bit needs both a place in the rule rows and
 * a column. No state is kept between calls.
 */
#include "ui/row_control_rules.h"

#include "object/row_modes.h"
#include "resources/resource.h"

namespace {

namespace D = QN_Distribution;
namespace T = QN_DistributionType;

// Keys of the tables: one bit per "Distribution" 0 .. 4 and one for every
// other value a script may store; likewise for "DistributionType" 0 .. 4
// and the values outside (-1, 5 and up).
constexpr int kOutsideBit = 5;
// The range check comes before the shift because shifting by a negative or too large count is
// undefined. For example 2 gives 4, while -1 and 9 both give 32, the bit for outside values.
constexpr unsigned DistributionBit(int d) { return 1u << (d >= D::Strip && d <= D::TilesOrEnds ? d : kOutsideBit); }
constexpr unsigned TypeBit(int t) { return 1u << (t >= T::CornerKnots && t <= T::LinkedRow ? t : kOutsideBit); }
constexpr unsigned kOtherDistribution = 1u << kOutsideBit;
constexpr unsigned kOtherType = 1u << kOutsideBit;
// Six bits, 63 in all, so a row marked "any" also matches the outside values.
constexpr unsigned kAnyDistribution = (1u << (kOutsideBit + 1)) - 1;
constexpr unsigned kAnyType = (1u << (kOutsideBit + 1)) - 1;

constexpr unsigned kStrip = DistributionBit(D::Strip);
constexpr unsigned kEven = DistributionBit(D::Even);
constexpr unsigned kAtKnots = DistributionBit(D::AtKnots);
constexpr unsigned kPerSegment = DistributionBit(D::PerSegment);
constexpr unsigned kTilesOrEnds = DistributionBit(D::TilesOrEnds);

constexpr unsigned kCorners = TypeBit(T::CornerKnots);
constexpr unsigned kAllKnots = TypeBit(T::AllKnots);
constexpr unsigned kVertexSel = TypeBit(T::VertexSelection);
constexpr unsigned kNamedSel = TypeBit(T::NamedSelection);
constexpr unsigned kLinked = TypeBit(T::LinkedRow);

// Combo boxes and check boxes.
enum : unsigned {
    kCut = 1u << 0,          // 1557 "CutType"
    kCutCorner = 1u << 1,    // 1608 "CutTypeCorner"
    kType = 1u << 2,         // 1587 "DistributionType"
    kGeometry = 1u << 3,     // 1588 "DistributionGeometry"
    kSelSet = 1u << 4,       // 1596 "DistributionSelSet"
    kLinkPivot = 1u << 5,    // 1610 "UseGeometryLinkPivot"
    kCornerType = 1u << 6,   // 1621 "CornerType"
    kFilling = 1u << 7,      // 1546 "Filling"
    kWeld = 1u << 8,         // 1146 "Weld"
    kAlign = 1u << 9,        // 1043 "AlignType"
};

// Spinners, the "Geometry" label and "DistanceFromeCenter".
enum : unsigned {
    // These values overlap those of the combo box bits: kCut and kDistance are both 1. A bit of
    // one set placed in a table of the other would still compile and switch the wrong control.
    kDistance = 1u << 0,       // 1530 "Distance"
    kCornerGaps = 1u << 1,     // 1604, 1607 "OffsetStartCorner", "OffsetEndCorner"
    kOffsets = 1u << 2,        // 1506, 1508 "OffsetStart", "OffsetEnd"
    kWeldThreshold = 1u << 3,  // 1560 "WeldTreshold"
    kRepeat = 1u << 4,         // 1510 "RepeatX"
    kInterpolation = 1u << 5,  // 1504 "Interpolation"
    kGeometryLabel = 1u << 6,  // 1028
    kFromCentre = 1u << 7,     // 1632 "DistanceFromeCenter"
};

struct ComboRow {
    unsigned Distributions;
    unsigned Types;
    // The complete set for the row: a bit not named here is off, and its control is disabled.
    unsigned On;
};

// The rows do not overlap and together cover every pair of keys, so their order has no effect.
// Keep both properties when splitting a row by type.
constexpr ComboRow kComboTable[] = {
    {kStrip, kAnyType, kWeld | kAlign},
    {kEven, kAnyType, kCut | kLinkPivot | kFilling | kAlign},
    {kAtKnots, kCorners, kType | kLinkPivot | kCornerType | kFilling | kAlign},
    {kAtKnots, kAllKnots | kVertexSel, kType | kLinkPivot | kFilling | kAlign},
    {kAtKnots, kNamedSel, kType | kSelSet | kLinkPivot | kFilling | kAlign},
    {kAtKnots, kLinked, kType | kGeometry | kLinkPivot},
    {kAtKnots, kOtherType, kType | kLinkPivot | kAlign},
    {kPerSegment, kCorners, kCut | kCutCorner | kType | kLinkPivot | kFilling | kAlign},
    {kPerSegment, kAllKnots | kVertexSel | kOtherType, kCut | kType | kLinkPivot | kFilling | kAlign},
    {kPerSegment, kNamedSel, kCut | kType | kSelSet | kLinkPivot | kFilling | kAlign},
    {kPerSegment, kLinked, kCut | kCutCorner | kType | kGeometry | kLinkPivot | kFilling | kAlign},
    {kTilesOrEnds, kCorners, kCutCorner | kType | kAlign},
    {kTilesOrEnds, kAllKnots | kVertexSel | kOtherType, kType | kAlign},
    {kTilesOrEnds, kNamedSel, kType | kSelSet | kAlign},
    {kTilesOrEnds, kLinked, kCutCorner | kType | kGeometry | kAlign},
    {kOtherDistribution, kAnyType, kCut | kType | kLinkPivot | kAlign},
};

struct SpinnerRow {
    unsigned Distributions;
    unsigned Types;
    unsigned On;
    // Travels with the spinner bits because it depends on the same two keys.
    QN_LinkedTypeItem LinkedItem;
};

using Item = QN_LinkedTypeItem;
// Order matters here: the kCorners | kLinked rows must stay above the kAnyType row of the same
// distribution, or the corner gaps would never be switched on. The kStrip row can leave the
// "Linked" item alone, as the combo box holding it is hidden for that distribution.
constexpr SpinnerRow kSpinnerTable[] = {
    {kStrip, kAnyType, kDistance | kOffsets | kWeldThreshold | kInterpolation | kGeometryLabel, Item::Unchanged},
    {kEven, kAnyType, kDistance | kOffsets | kRepeat | kGeometryLabel | kFromCentre, Item::Absent},
    {kAtKnots, kCorners | kAllKnots | kVertexSel | kNamedSel, kCornerGaps | kOffsets | kWeldThreshold | kRepeat,
     Item::Present},
    {kAtKnots, kLinked, 0, Item::Present},
    {kAtKnots, kOtherType, kOffsets | kWeldThreshold | kRepeat, Item::Present},
    {kPerSegment, kCorners | kLinked, kDistance | kCornerGaps | kOffsets | kRepeat | kGeometryLabel | kFromCentre,
     Item::Present},
    {kPerSegment, kAnyType, kDistance | kOffsets | kRepeat | kGeometryLabel | kFromCentre, Item::Present},
    {kTilesOrEnds, kCorners | kLinked, kCornerGaps | kInterpolation | kGeometryLabel, Item::Present},
    {kTilesOrEnds, kAnyType, kInterpolation | kGeometryLabel, Item::Present},
    {kOtherDistribution, kAnyType, kDistance | kOffsets | kRepeat | kGeometryLabel | kFromCentre, Item::Absent},
};

// "Filling" on top of the spinner table: what each value turns off.
struct FillingRow {
    unsigned Distributions;
    unsigned Types;
    int Filling;
    unsigned Off;
};

// A row here can only clear bits. For example kEven starts with distance, offsets, repeat, label
// and "DistanceFromeCenter"; ByRepeat clears distance and label, and the other three stay on. With
// kOtherDistribution the same filling clears the label but leaves the distance spinner enabled.
constexpr FillingRow kFillingTable[] = {
    {kEven | kPerSegment | kOtherDistribution, kAnyType, QN_Filling::ByDistance, kRepeat},
    {kAtKnots, kCorners | kAllKnots | kVertexSel | kNamedSel, QN_Filling::ByDistance, kRepeat},
    {kEven | kPerSegment, kAnyType, QN_Filling::ByRepeat, kDistance | kGeometryLabel},
    {kOtherDistribution, kAnyType, QN_Filling::ByRepeat, kGeometryLabel},
};

// Pivot buttons by "UseGeometryLinkPivot", for rows that place copies;
// deform rows and link pivot values not listed show all nine.
constexpr unsigned kAllPivots = (1u << QN_PivotAlign::kCount) - 1;
// The bit number is also the index into kPivotButtonIds, so the ids there must follow the
// numbering of QN_PivotAlign.
constexpr unsigned PivotBit(int p) { return 1u << p; }
constexpr unsigned kEdgeCentresAndCentre = PivotBit(QN_PivotAlign::TopCentre) | PivotBit(QN_PivotAlign::MiddleLeft) |
                                           PivotBit(QN_PivotAlign::Centre) | PivotBit(QN_PivotAlign::MiddleRight) |
                                           PivotBit(QN_PivotAlign::BottomCentre);
struct PivotRow {
    int LinkPivot;
    unsigned Shown;
};
constexpr PivotRow kPivotTable[] = {
    {QN_GeometryLinkPivot::Point, 0},
    {QN_GeometryLinkPivot::GeometryGrid, kEdgeCentresAndCentre},
};

// Label texts; the first matching row wins, the last row matches anything.
struct LabelRow {
    unsigned Distributions;
    unsigned Types;
    int SplinesSeparately;  // 0 or 1; -1 either
    const wchar_t* Text;
};
// kStrip and kTilesOrEnds are left out of the first row, so they read "Spline" whatever
// "ProcessSplinesSeparately" says.
constexpr LabelRow kOffsetStartLabels[] = {
    {kEven | kAtKnots | kPerSegment | kOtherDistribution, kAnyType, 0, L"Shape"},
    {kAnyDistribution, kAnyType, -1, L"Spline"},
};
// The kStrip row has to come first: a strip row whose stored type is LinkedRow would otherwise
// read "Object" instead of "Corner".
constexpr LabelRow kOffsetEndLabels[] = {
    {kStrip, kAnyType, -1, L"Corner"},
    {kAnyDistribution, kCorners, -1, L"Corner"},
    {kAnyDistribution, kLinked, -1, L"Object"},
    {kAnyDistribution, kAnyType, -1, L"Vertex"},
};

template <class Row>
bool Matches(const Row& r, unsigned d, unsigned t) {
    // Both keys must hit. Since d and t carry one bit each, a nonzero AND means that the value is
    // listed in the row's mask.
    return (r.Distributions & d) && (r.Types & t);
}

template <class Row, int N>
const Row& FirstMatch(const Row (&rows)[N], unsigned d, unsigned t) {
    for (const Row& r : rows)
        if (Matches(r, d, t)) return r;
    // A gap in a table raises no error but ends here: without its kEven row, the combo table would
    // give kEven the states of kOtherDistribution.
    return rows[N - 1];  // every table ends with a row for any other value
}

template <int N>
const wchar_t* LabelFor(const LabelRow (&rows)[N], unsigned d, unsigned t, bool separately) {
    for (const LabelRow& r : rows)
        if (Matches(r, d, t) && (r.SplinesSeparately < 0 || r.SplinesSeparately == (separately ? 1 : 0)))
            return r.Text;
    return rows[N - 1].Text;
}

}  // namespace

// A true last field also hides the control while its bit is off; the others stay visible but
// disabled. The header's extern declarations give these const arrays external linkage, which they
// would lack without that include.
const QN_RuleColumn kRowComboColumns[] = {
    {kCut, QN_ControlKind::Window, {IDC_1557}, 1, false},
    {kCutCorner, QN_ControlKind::Window, {IDC_1608}, 1, false},
    {kType, QN_ControlKind::Window, {IDC_1587}, 1, true},
    {kGeometry, QN_ControlKind::Window, {IDC_1588}, 1, true},
    {kSelSet, QN_ControlKind::Window, {IDC_1596}, 1, true},
    {kLinkPivot, QN_ControlKind::Window, {IDC_1610}, 1, true},
    {kCornerType, QN_ControlKind::Window, {IDC_1621}, 1, true},
    {kFilling, QN_ControlKind::Window, {IDC_1546}, 1, false},
    {kWeld, QN_ControlKind::Window, {IDC_1146}, 1, false},
    {kAlign, QN_ControlKind::Window, {IDC_1043}, 1, false},
};
// Counted here because other files see the array without its size and cannot apply sizeof to it.
const int kNumRowComboColumns = (int)(sizeof(kRowComboColumns) / sizeof(kRowComboColumns[0]));

// Two columns are plain windows although their bits share the spinner mask, so the refresh walks
// this table once for each kind. Where two ids are listed, one bit switches both.
const QN_RuleColumn kRowSpinnerColumns[] = {
    {kDistance, QN_ControlKind::Spinner, {IDC_1530}, 1, false},
    {kCornerGaps, QN_ControlKind::Spinner, {IDC_1604, IDC_1607}, 2, false},
    {kOffsets, QN_ControlKind::Spinner, {IDC_1506, IDC_1508}, 2, false},
    {kWeldThreshold, QN_ControlKind::Spinner, {IDC_1560}, 1, false},
    {kRepeat, QN_ControlKind::Spinner, {IDC_1510}, 1, false},
    {kInterpolation, QN_ControlKind::Spinner, {IDC_1504}, 1, false},
    {kGeometryLabel, QN_ControlKind::Window, {IDC_1028}, 1, false},
    {kFromCentre, QN_ControlKind::Window, {IDC_1632}, 1, false},
};
const int kNumRowSpinnerColumns = (int)(sizeof(kRowSpinnerColumns) / sizeof(kRowSpinnerColumns[0]));

const int kPivotButtonIds[9] = {IDC_1007, IDC_1008, IDC_1009, IDC_1010, IDC_1011,
                                IDC_1012, IDC_1013, IDC_1014, IDC_1015};

const QN_RuleControl kSizeControls[] = {
    {IDC_1496, QN_ControlKind::Spinner},
    {IDC_1501, QN_ControlKind::Spinner},
    {IDC_1511, QN_ControlKind::Spinner},
    {IDC_1025, QN_ControlKind::Shown},
    {IDC_1038, QN_ControlKind::Shown},
};
const int kNumSizeControls = (int)(sizeof(kSizeControls) / sizeof(kSizeControls[0]));

// Takes any integers. For example kPerSegment with CornerKnots and ByRepeat starts with distance,
// corner gaps, offsets, repeat, label and "DistanceFromeCenter", then loses distance and label.
// Its end label is "Corner", and its start label is "Shape" unless splines are processed
// separately.
QN_RowControlStates ComputeRowControlStates(const QN_RowControlInputs& in) {
    const unsigned d = DistributionBit(in.Distribution);
    const unsigned t = TypeBit(in.DistributionType);
    QN_RowControlStates s;
    s.Combos = FirstMatch(kComboTable, d, t).On;

    const SpinnerRow& spin = FirstMatch(kSpinnerTable, d, t);
    s.Spinners = spin.On;
    s.LinkedTypeItem = spin.LinkedItem;
    // Unlike the lookups above, this loop does not stop at the first match; every matching row
    // takes its bits away. It must run after s.Spinners is set.
    for (const FillingRow& f : kFillingTable)
        if (Matches(f, d, t) && f.Filling == in.Filling) s.Spinners &= ~f.Off;

    // All nine is the default, which deform rows and unlisted link pivot values keep.
    s.PivotButtons = kAllPivots;
    if (!D::IsDeformKind(in.Distribution))
        for (const PivotRow& p : kPivotTable)
            if (p.LinkPivot == in.LinkPivot) s.PivotButtons = p.Shown;

    s.SizeControlsOn = !in.UseObjectSize;
    s.OffsetStartLabel = LabelFor(kOffsetStartLabels, d, t, in.SplinesSeparately);
    s.OffsetEndLabel = LabelFor(kOffsetEndLabels, d, t, in.SplinesSeparately);
    return s;
}
