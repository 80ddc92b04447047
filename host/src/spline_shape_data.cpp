// BezierShape, its vertex selections and its named selection sets.
#include "shape.h"

// ---------------------------------------------------------------- ShapeVSel

BitArray& ShapeVSel::operator[](int index) {
    if (index < 0 || index >= Count()) {
        // An out-of-range index yields the scratch array, emptied on each such call so that bits a
        // caller sized and set through an earlier bad index don't show up here.
        scratch_.SetSize(0);
        return scratch_;
    }
    return sel_[(size_t)index];
}

const BitArray& ShapeVSel::operator[](int index) const {
    static const BitArray empty;
    // The read-only form shares one immutable empty array, so a bad index reads as a spline with
    // no vertices.
    if (index < 0 || index >= Count()) return empty;
    return sel_[(size_t)index];
}

void ShapeVSel::Insert(int where, int count) {
    // Positions are clamped rather than refused: with 3 entries, -2 inserts at 0 and 9 appends at
    // 3.
    if (where < 0) where = 0;
    if (where > Count()) where = Count();
    sel_.insert(sel_.begin() + where, BitArray(count));
}

void ShapeVSel::Delete(int where) {
    if (where < 0 || where >= Count()) return;
    sel_.erase(sel_.begin() + where);
}

void ShapeVSel::SetPolys(int count) { sel_.resize(count < 0 ? 0 : (size_t)count); }

// Sizes the selection to one bit array per spline, each as long as that spline's Verts(). Without
// save the old arrays are dropped first, so no earlier bits can survive. GetSpline() is
// dereferenced unchecked, which relies on splineCount matching the shape's spline list.
void ShapeVSel::SetSize(const BezierShape& shape, BOOL save) {
    if (!save) sel_.clear();
    sel_.resize((size_t)shape.splineCount);
    for (int i = 0; i < shape.splineCount; ++i) sel_[(size_t)i].SetSize(shape.GetSpline(i)->Verts(), save);
}

// Compares the layout only, never which bits are set: the spline count first, then the vertex
// count of each spline. The count test must come first because the loop indexes sel_ by the
// shape's splines.
BOOL ShapeVSel::IsCompatible(const BezierShape& shape) const {
    if (Count() != shape.splineCount) return FALSE;
    for (int i = 0; i < shape.splineCount; ++i)
        if (sel_[(size_t)i].GetSize() != shape.GetSpline(i)->Verts()) return FALSE;
    return TRUE;
}

void ShapeVSel::ClearAll() {
    for (auto& b : sel_) b.ClearAll();
}

void ShapeVSel::SetAll() {
    for (auto& b : sel_) b.SetAll();
}

int ShapeVSel::NumberSet() const {
    int n = 0;
    for (const auto& b : sel_) n += b.NumberSet();
    return n;
}

// ---------------------------------------------------------------- NamedVertSelSetList

NamedVertSelSetList::NamedVertSelSetList(const NamedVertSelSetList& o) { *this = o; }

// Makes a deep copy by appending clones of the other list's sets and names. The self-assignment
// test is essential, since DeleteAll() would otherwise destroy the source before it is read. The
// copy constructor also comes through here, with its tables still empty.
NamedVertSelSetList& NamedVertSelSetList::operator=(const NamedVertSelSetList& o) {
    if (this == &o) return *this;
    DeleteAll();
    for (int i = 0; i < o.Count(); ++i) AppendSet(*o.sets[i], o.ids[i], *o.names[i]);
    return *this;
}

NamedVertSelSetList::~NamedVertSelSetList() { DeleteAll(); }

const MSTR& NamedVertSelSetList::GetName(int i) const {
    static const MSTR empty;
    if (i < 0 || i >= names.Count() || !names[i]) return empty;
    return *names[i];
}

void NamedVertSelSetList::AppendSet(const ShapeVSel& nset, DWORD id, const MSTR& name) {
    InsertSet(Count(), nset, id, name);
}

// The three tables run in parallel: index i in sets, names and ids describes one named set, so
// each insertion or removal must touch all three at the same position. The list owns its own
// copies of the selection and the name. Duplicate names are accepted.
void NamedVertSelSetList::InsertSet(int pos, const ShapeVSel& nset, DWORD id, const MSTR& name) {
    if (pos < 0) pos = 0;
    if (pos > Count()) pos = Count();
    sets.Insert(pos, new ShapeVSel(nset));
    names.Insert(pos, new MSTR(name));
    ids.Insert(pos, DWORD(id));
}

// Returns the first match, so when two sets share a name, lookup, removal and renaming by name all
// act on the one with the lower index.
int NamedVertSelSetList::FindSet(const MSTR& name) const {
    for (int i = 0; i < names.Count(); ++i)
        if (names[i] && *names[i] == name) return i;
    return -1;
}

ShapeVSel* NamedVertSelSetList::GetSet(const MSTR& name) {
    int i = FindSet(name);
    return i < 0 ? nullptr : sets[i];
}

BOOL NamedVertSelSetList::RemoveSet(const MSTR& name) {
    int i = FindSet(name);
    if (i < 0) return FALSE;
    DeleteSetByIndex(i);
    return TRUE;
}

BOOL NamedVertSelSetList::RenameSet(const MSTR& oldName, const MSTR& newName) {
    int i = FindSet(oldName);
    if (i < 0) return FALSE;
    *names[i] = newName;
    return TRUE;
}

// The pointed-to objects are freed before their slots are removed, because the pointers are lost
// once the tables close up. Later sets move down one index.
void NamedVertSelSetList::DeleteSetByIndex(int i) {
    if (i < 0 || i >= Count()) return;
    delete sets[i];
    delete names[i];
    sets.Delete(i, 1);
    names.Delete(i, 1);
    ids.Delete(i, 1);
}

void NamedVertSelSetList::DeleteAll() {
    for (auto* s : sets) delete s;
    for (auto* n : names) delete n;
    sets.ZeroCount();
    names.ZeroCount();
    ids.ZeroCount();
}

void NamedVertSelSetList::SetSize(const BezierShape& shape, BOOL save) {
    for (auto* s : sets) s->SetSize(shape, save);
}

// ---------------------------------------------------------------- BezierShape

BezierShape::BezierShape(const BezierShape& from) { *this = from; }

// Clones each spline so that the two shapes never own the same pointer. NewShape() frees the old
// contents first, hence the self-assignment test.
BezierShape& BezierShape::operator=(const BezierShape& from) {
    if (this == &from) return *this;
    NewShape();
    splines_.reserve(from.splines_.size());
    for (const Spline3D* s : from.splines_) splines_.push_back(new Spline3D(*s));
    splineCount = (int)splines_.size();
    vertSel = from.vertSel;
    vselSet = from.vselSet;
    return *this;
}

BezierShape::~BezierShape() {
    for (Spline3D* s : splines_) delete s;
}

// Frees the splines and resets everything indexed by them, so that no selection outlives the
// splines it describes.
void BezierShape::NewShape() {
    for (Spline3D* s : splines_) delete s;
    splines_.clear();
    splineCount = 0;
    vertSel.Empty();
    vselSet.DeleteAll();
}

Spline3D* BezierShape::GetSpline(int index) const {
    if (index < 0 || index >= (int)splines_.size()) return nullptr;
    return splines_[(size_t)index];
}

Spline3D* BezierShape::NewSpline(int itype, int dtype, int ptype) {
    return AddSpline(new Spline3D(itype, dtype, ptype));
}

Spline3D* BezierShape::AddSpline(Spline3D* spline) {
    if (!spline) return nullptr;
    InsertSpline(spline, splineCount);
    return spline;
}

// On success the shape takes ownership, and the destructor, NewShape() or DeleteSpline() will free
// the spline. A result of -1 means this call took nothing. The index is clamped, so 7 in a shape
// of 3 splines inserts at 3, and the position actually used is returned.
int BezierShape::InsertSpline(Spline3D* spline, int index) {
    if (!spline) return -1;
    for (Spline3D* s : splines_)
        if (s == spline) return -1;  // already owned: never hold a spline twice
    if (index < 0) index = 0;
    if (index > splineCount) index = splineCount;
    splines_.insert(splines_.begin() + index, spline);
    splineCount = (int)splines_.size();
    // The current selection gets an entry at the same index, so that the entries of later splines
    // shift along with them.
    vertSel.Insert(index, spline->Verts());
    return index;
}

// Returns TRUE or FALSE, unlike InsertSpline(), which returns a position. Pointers to the deleted
// spline become invalid, and later splines move down one index.
int BezierShape::DeleteSpline(int index) {
    if (index < 0 || index >= splineCount) return FALSE;
    delete splines_[(size_t)index];
    splines_.erase(splines_.begin() + index);
    splineCount = (int)splines_.size();
    vertSel.Delete(index);
    return TRUE;
}

void BezierShape::InvalidateGeomCache() {
    for (Spline3D* s : splines_) s->InvalidateGeomCache();
}

// Fits the current selection and the named ones to the present spline and vertex counts, asking
// for existing bits to be kept. Entries are matched by index.
void BezierShape::UpdateSels() {
    vertSel.SetSize(*this, TRUE);
    vselSet.SetSize(*this, TRUE);
}

int BezierShape::GetNumVerts() const {
    int n = 0;
    for (const Spline3D* s : splines_) n += s->Verts();
    return n;
}

int BezierShape::GetTotalKnots() const {
    int n = 0;
    for (const Spline3D* s : splines_) n += s->KnotCount();
    return n;
}

int BezierShape::GetNumSegs() const {
    int n = 0;
    for (const Spline3D* s : splines_) n += s->Segments();
    return n;
}

float BezierShape::GetLengthOfCurve() const {
    float total = 0.0f;
    for (const Spline3D* s : splines_) total += s->SplineLength();
    return total;
}
