// BezierShape: an ordered list of splines that the shape owns, with a vertex
// selection per spline and named vertex selection sets.
//
// Vertex selections hold one BitArray per spline with three bits per knot:
// bit 3k is the in handle of knot k, 3k + 1 the knot, 3k + 2 the out handle.
#pragma once
#include <vector>
#include "bitarray.h"
#include "maxheap.h"
#include "spline3d.h"
#include "strclass.h"
#include "tab.h"
#include "win_types.h"

class BezierShape;

// A vertex selection: one bit array per spline.
class ShapeVSel : public MaxHeapOperators {
    std::vector<BitArray> sel_;
    BitArray scratch_;

public:
    ShapeVSel() = default;
    // Number of splines (bit arrays) held.
    int Count() const { return (int)sel_.size(); }
    // Out of range: an empty scratch array (what is written to it is lost).
    BitArray& operator[](int index);
    const BitArray& operator[](int index) const;

    // Inserts an array of count bits before where (appends past the end).
    void Insert(int where, int count = 0);
    void Delete(int where);
    void SetPolys(int count);
    // Sizes every array to three bits per knot of the shape; with save the
    // bits that still fit are kept.
    void SetSize(const BezierShape& shape, BOOL save = FALSE);
    BOOL IsCompatible(const BezierShape& shape) const;
    void ClearAll();
    void SetAll();
    void Empty() { sel_.clear(); }
    int NumberSet() const;
    bool operator==(const ShapeVSel& o) const { return sel_ == o.sel_; }
};

// Named vertex selection sets of a shape: sets, names and IDs in step.
class NamedVertSelSetList : public MaxHeapOperators {
public:
    Tab<ShapeVSel*> sets;
    Tab<MSTR*> names;
    Tab<DWORD> ids;

    NamedVertSelSetList() = default;
    NamedVertSelSetList(const NamedVertSelSetList& o);
    NamedVertSelSetList& operator=(const NamedVertSelSetList& o);
    ~NamedVertSelSetList();

    int Count() const { return sets.Count(); }
    ShapeVSel& operator[](int i) { return *sets[i]; }
    const ShapeVSel& operator[](int i) const { return *sets[i]; }
    // The name of set i; an empty string out of range.
    const MSTR& GetName(int i) const;

    void AppendSet(const ShapeVSel& nset, DWORD id = 0, const MSTR& name = MSTR());
    void InsertSet(int pos, const ShapeVSel& nset, DWORD id = 0, const MSTR& name = MSTR());
    BOOL RemoveSet(const MSTR& name);
    BOOL RenameSet(const MSTR& oldName, const MSTR& newName);
    // Index of the set with that name, -1 when there is none.
    int FindSet(const MSTR& name) const;
    ShapeVSel* GetSet(const MSTR& name);
    void DeleteSetByIndex(int i);
    void DeleteAll();
    void SetSize(const BezierShape& shape, BOOL save = FALSE);
};

class BezierShape : public MaxHeapOperators {
    std::vector<Spline3D*> splines_;

public:
    // Number of splines; kept in step by every call below (read only).
    int splineCount = 0;
    ShapeVSel vertSel;
    NamedVertSelSetList vselSet;

    BezierShape() = default;
    BezierShape(const BezierShape& from);
    BezierShape& operator=(const BezierShape& from);
    ~BezierShape();

    // Deletes every spline, the selection and the named sets.
    void NewShape();
    void Init() { NewShape(); }

    // The spline at index, nullptr out of range.
    Spline3D* GetSpline(int index) const;
    // Makes a new empty spline at the end; the shape owns it.
    Spline3D* NewSpline(int itype = KTYPE_CORNER, int dtype = KTYPE_BEZIER, int ptype = PARM_UNIFORM);
    // Takes ownership of spline and appends it; answers it.
    Spline3D* AddSpline(Spline3D* spline);
    // Takes ownership of spline and inserts it before index (appends past the
    // end); answers its index, -1 for a null spline.
    int InsertSpline(Spline3D* spline, int index);
    // Deletes the spline at index; answers FALSE when there is none.
    int DeleteSpline(int index);

    // Tables are rebuilt on every change: this rebuilds every spline's tables.
    void InvalidateGeomCache();
    // Resizes the vertex selection and the named sets to the splines.
    void UpdateSels();

    // Vertices count three per knot (in handle, knot, out handle).
    int GetNumVerts() const;
    int GetTotalKnots() const;
    int GetNumSegs() const;
    // Sum of the spline lengths.
    float GetLengthOfCurve() const;
};
