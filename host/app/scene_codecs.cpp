// Scene chunks of the host's built-in classes and their class descriptors.
//
//   TriObject:   0x0400 vertices (12 bytes each), 0x0401 faces (3 indices,
//                smoothing group, flags: 20 bytes each), 0x0402 texture
//                vertices (12 bytes each), 0x0403 texture faces (12 bytes each)
//   SplineShape: 0x0500 one spline (container): 0x0501 closed flag (4 bytes),
//                0x0502 knots (type, line type, point, in, out, material ID,
//                flags: 52 bytes each); 0x0510 one named vertex set
//                (container): 0x0511 name, 0x0512 ID (4 bytes), 0x0513 bits
//                (per spline: a bit count, then one byte per bit)
//   PolyObject:  0x0700 vertices (point, flags: 16 bytes each), 0x0701 faces
//                (per live face: degree, smoothing group, material ID, flags,
//                then degree vertex indices), 0x0702 map channel 1 vertices
//                (12 bytes each), 0x0703 map channel 1 faces (per saved face:
//                degree, then degree map-vertex indices)
//   materials:   0x0600 name; 0x0601 ambient, diffuse, specular (36 bytes,
//                standard material); 0x0610 slot count (4 bytes), 0x0611
//                slot name per slot (Multi/Sub-Object)
// Every count comes from the chunk's length, never from a stored number, so
// no field can make a load read or allocate past what the file holds.
#include "scene_codecs.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "class_directory.h"
#include "polyobj.h"
#include "splshape.h"
#include "stdmat.h"
#include "triobj.h"

namespace qnhost {

namespace {

// These numbers are the file format: the loaders pass over an id they do not know, so changing one
// loses or breaks what existing files hold. Spline and set parts have ids of their own although
// they are nested in containers.
enum : USHORT {
    CH_VERTS = 0x0400,
    CH_FACES = 0x0401,
    CH_TVERTS = 0x0402,
    CH_TVFACES = 0x0403,
    CH_SPLINE = 0x0500,
    CH_SPLINE_CLOSED = 0x0501,
    CH_SPLINE_KNOTS = 0x0502,
    CH_NAMED_SET = 0x0510,
    CH_SET_NAME = 0x0511,
    CH_SET_ID = 0x0512,
    CH_SET_BITS = 0x0513,
    CH_POLY_VERTS = 0x0700,
    CH_POLY_FACES = 0x0701,
    CH_POLY_MAP_VERTS = 0x0702,
    CH_POLY_MAP_FACES = 0x0703,
    CH_MTL_NAME = 0x0600,
    CH_MTL_COLORS = 0x0601,
    CH_MULTI_COUNT = 0x0610,
    CH_MULTI_SLOT_NAME = 0x0611,
};

// Little-endian byte buffers.
struct Out {
    std::vector<uint8_t> b;
    // Lowest byte first whatever the machine's own order: 0x12345678 is stored as 78 56 34 12.
    void U(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
    }
    void I(int32_t v) { U((uint32_t)v); }
    void F(float f) {
        // The bits are copied, not converted, so the value comes back exactly: 1.0 is stored as
        // the word 0x3F800000.
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U(u);
    }
    void P(const Point3& p) { F(p.x), F(p.y), F(p.z); }
};

// Reads in the order Out wrote. It keeps a reference, so the buffer must outlive it, and it checks
// no bounds: before each read the caller must know, from a chunk's length or from Left, that four
// bytes remain.
struct In {
    const std::vector<uint8_t>& b;
    size_t at = 0;
    explicit In(const std::vector<uint8_t>& bytes) : b(bytes) {}
    uint32_t U() {
        uint32_t v = (uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) |
                     ((uint32_t)b[at + 3] << 24);
        at += 4;
        return v;
    }
    int32_t I() { return (int32_t)U(); }
    float F() {
        uint32_t u = U();
        float f;
        std::memcpy(&f, &u, 4);
        // Infinities and NaNs from a damaged file become 0, so they do not get into the geometry
        // or the colours.
        return std::isfinite(f) ? f : 0.0f;
    }
    Point3 P() {
        // x and y are read in a statement of their own because C++ does not fix the order in which
        // arguments are evaluated; with three reads in the call the coordinates could be swapped.
        float x = F(), y = F();
        return Point3(x, y, F());
    }
    // The subtraction is unsigned, so at must not go past the end: a position one byte too far
    // would give a huge number, not -1.
    size_t Left() const { return b.size() - at; }
};

// An empty buffer still makes a chunk, with no write call; n then stays 0 and matches the size.
// The chunk is ended after a failed write too, so begin and end stay paired, and a short write
// counts as an error.
IOResult WriteChunk(ISave* s, USHORT id, const Out& o) {
    s->BeginChunk(id);
    ULONG n = 0;
    IOResult r = o.b.empty() ? IO_OK : s->Write(o.b.data(), (ULONG)o.b.size(), &n);
    s->EndChunk();
    return r == IO_OK && n == o.b.size() ? IO_OK : IO_ERROR;
}

// Names go through the saver's string call rather than Out, and are read back with
// ReadWStringChunk.
IOResult WriteName(ISave* s, USHORT id, const MSTR& name) {
    s->BeginChunk(id);
    IOResult r = s->WriteWString(name.data());
    s->EndChunk();
    return r;
}

// Reads the whole open data chunk; its length must be a multiple of unit.
IOResult ReadAll(ILoad* l, std::vector<uint8_t>& out, size_t unit) {
    // An id that should hold data but marks a container means a damaged file.
    if (l->CurChunkType() == CONTAINER_CHUNK) return IO_ERROR;
    const ULONG n = l->CurChunkLength();
    // With a unit of 12, 36 bytes are three records and 30 bytes are refused, so the readers can
    // divide the length without a remainder. A unit of 0 allows any length. An empty chunk passes
    // for every unit, so a caller that needs a value must check the size itself.
    if (unit && n % unit) return IO_ERROR;
    out.resize(n);
    ULONG got = 0;
    if (n && (l->Read(out.data(), n, &got) != IO_OK || got != n)) return IO_ERROR;
    return IO_OK;
}

// Reads the data chunks of the current level into the named buffers (each
// length a multiple of its unit); other chunks are skipped.
struct DataChunk {
    // One wanted chunk: the buffer belongs to the caller and must live through the call to
    // ReadDataChunks.
    USHORT id;
    std::vector<uint8_t>* into;
    size_t unit;
};
// The chunks may come in any order. A missing one leaves its buffer as it was, and a repeated one
// replaces the earlier content. After an error the current chunk is left open, so the caller has
// to give up the load.
IOResult ReadDataChunks(ILoad* l, std::initializer_list<DataChunk> wanted) {
    IOResult r;
    while ((r = l->OpenChunk()) == IO_OK) {
        for (const DataChunk& w : wanted)
            if (w.id == l->CurChunkID() && ReadAll(l, *w.into, w.unit) != IO_OK) return IO_ERROR;
        if (l->CloseChunk() != IO_OK) return IO_ERROR;
    }
    // IO_END is the regular end of the level; any other result that stops the loop is a failure.
    return r == IO_END ? IO_OK : IO_ERROR;
}

// --------------------------------------------------------- triangle meshes

IOResult SaveMesh(const Mesh& m, ISave* s) {
    // Everything is gathered in memory first, so each chunk is written with one call and its
    // length is the record count times the record size.
    Out v, f, tv, tf;
    for (int i = 0; i < m.getNumVerts(); ++i) v.P(m.verts[i]);
    for (int i = 0; i < m.getNumFaces(); ++i) {
        const Face& fc = m.faces[i];
        f.U(fc.v[0]), f.U(fc.v[1]), f.U(fc.v[2]), f.U(fc.smGroup), f.U(fc.flags);
    }
    for (int i = 0; i < m.getNumTVerts(); ++i) tv.P(m.tVerts[i]);
    // Texture faces are written only when there are texture vertices, and then one for each face,
    // which LoadMesh insists on.
    if (m.getNumTVerts())
        for (int i = 0; i < m.getNumFaces(); ++i)
            for (int k = 0; k < 3; ++k) tf.U(m.tvFace[i].t[k]);
    IOResult r = WriteChunk(s, CH_VERTS, v);
    if (r == IO_OK) r = WriteChunk(s, CH_FACES, f);
    if (r == IO_OK && m.getNumTVerts()) r = WriteChunk(s, CH_TVERTS, tv);
    if (r == IO_OK && m.getNumTVerts()) r = WriteChunk(s, CH_TVFACES, tf);
    return r;
}

IOResult LoadMesh(Mesh& m, ILoad* l) {
    std::vector<uint8_t> verts, faces, tverts, tvfaces;
    if (ReadDataChunks(l, {{CH_VERTS, &verts, 12}, {CH_FACES, &faces, 20}, {CH_TVERTS, &tverts, 12},
                           {CH_TVFACES, &tvfaces, 12}}) != IO_OK)
        return IO_ERROR;
    // The counts come from the buffers' lengths, so the loops below read exactly what is there:
    // 240 bytes of faces are 12 faces.
    const int nv = (int)(verts.size() / 12), nf = (int)(faces.size() / 20), ntv = (int)(tverts.size() / 12);
    // The texture faces pair with the faces by index. With fewer of them, the loop over nf at the
    // end would read past their buffer.
    if (ntv && (int)(tvfaces.size() / 12) != nf) return IO_ERROR;
    m.setNumVerts(nv);
    m.setNumFaces(nf);
    In vi(verts), fi(faces), ti(tverts), tfi(tvfaces);
    for (int i = 0; i < nv; ++i) m.verts[i] = vi.P();
    for (int i = 0; i < nf; ++i) {
        Face& f = m.faces[i];
        // Each index is tested against the vertex count as an unsigned number, so a stored -1,
        // read as 0xFFFFFFFF, is refused by the same test. The mesh is already partly filled then,
        // and the caller must not use it after an error.
        for (int k = 0; k < 3; ++k) f.v[k] = fi.U();
        f.smGroup = fi.U();
        f.flags = fi.U();
        for (int k = 0; k < 3; ++k)
            if (f.v[k] >= (DWORD)nv) return IO_ERROR;
    }
    m.setNumTVerts(ntv);
    // Without texture vertices any texture faces in the file are dropped, as their indices could
    // point at nothing.
    m.setNumTVFaces(ntv ? nf : 0);
    for (int i = 0; i < ntv; ++i) m.tVerts[i] = ti.P();
    for (int i = 0; ntv && i < nf; ++i)
        for (int k = 0; k < 3; ++k) {
            m.tvFace[i].t[k] = tfi.U();
            if (m.tvFace[i].t[k] >= (DWORD)ntv) return IO_ERROR;
        }
    return IO_OK;
}

// --------------------------------------------------------- spline shapes

IOResult SaveShape(BezierShape& sh, ISave* s) {
    IOResult r = IO_OK;
    for (int i = 0; r == IO_OK && i < sh.splineCount; ++i) {
        Spline3D* sp = sh.GetSpline(i);
        Out closed, knots;
        // A missing spline is saved as an open one without knots, so the splines after it keep
        // their positions, which the named sets rely on.
        closed.I(sp ? sp->Closed() : 0);
        for (int k = 0; sp && k < sp->KnotCount(); ++k) {
            SplineKnot kn = sp->GetKnot(k);
            // Two words, three points of three floats and two more words make 13 words, the 52
            // bytes LoadSpline expects. Type, order or number of these fields cannot change
            // without changing the reader too.
            knots.I(kn.Ktype()), knots.I(kn.Ltype());
            knots.P(kn.Knot()), knots.P(kn.InVec()), knots.P(kn.OutVec());
            knots.I(kn.GetMatID()), knots.U(kn.GetFlags());
        }
        // The container is ended even when a chunk inside it fails; the loop then stops on r.
        s->BeginChunk(CH_SPLINE);
        r = WriteChunk(s, CH_SPLINE_CLOSED, closed);
        if (r == IO_OK) r = WriteChunk(s, CH_SPLINE_KNOTS, knots);
        s->EndChunk();
    }
    // The sets, their names and their IDs are parallel lists, so one index serves all three.
    for (int i = 0; r == IO_OK && i < sh.vselSet.Count(); ++i) {
        Out id, bits;
        id.U(sh.vselSet.ids[i]);
        const ShapeVSel& set = sh.vselSet[i];
        for (int k = 0; k < set.Count(); ++k) {
            const BitArray& ba = set[k];
            // The bit count goes before the bits because each spline may have a different number.
            // Three bits 1, 0, 1 become 03 00 00 00 01 00 01.
            bits.I(ba.GetSize());
            for (int j = 0; j < ba.GetSize(); ++j) bits.b.push_back((uint8_t)ba[j]);
        }
        s->BeginChunk(CH_NAMED_SET);
        // A set without a name is written with an empty one, so the name chunk is there for each
        // set.
        r = WriteName(s, CH_SET_NAME, sh.vselSet.names[i] ? *sh.vselSet.names[i] : MSTR());
        if (r == IO_OK) r = WriteChunk(s, CH_SET_ID, id);
        if (r == IO_OK) r = WriteChunk(s, CH_SET_BITS, bits);
        s->EndChunk();
    }
    return r;
}

// Expects the spline's container to be open and reads it to its end; LoadShape closes it. Both
// parts are collected before the spline is made, so their order does not matter and a damaged
// container adds no spline.
IOResult LoadSpline(BezierShape& sh, ILoad* l) {
    std::vector<uint8_t> closed, knots;
    IOResult r;
    while ((r = l->OpenChunk()) == IO_OK) {
        if (l->CurChunkID() == CH_SPLINE_CLOSED && ReadAll(l, closed, 4) != IO_OK) return IO_ERROR;
        if (l->CurChunkID() == CH_SPLINE_KNOTS && ReadAll(l, knots, 52) != IO_OK) return IO_ERROR;
        if (l->CloseChunk() != IO_OK) return IO_ERROR;
    }
    // The closed flag must be present, and the size test also catches an empty chunk. Missing
    // knots are accepted and give a spline without any, as SaveShape writes for a missing one.
    if (r != IO_END || closed.size() != 4) return IO_ERROR;
    Spline3D* sp = sh.NewSpline();
    In k(knots);
    while (k.Left() >= 52) {
        // Separate declarators are evaluated from left to right, so these reads follow the file's
        // order; as arguments of one call they would not have to.
        int kt = k.I(), lt = k.I();
        Point3 p = k.P(), in = k.P(), out = k.P();
        int mat = k.I();
        DWORD fl = k.U();
        // Values outside the known range are replaced instead of refused: an unknown knot type
        // becomes a corner and an unknown line type a curve.
        if (kt < 0 || kt > 3) kt = KTYPE_CORNER;
        if (lt != LTYPE_LINE) lt = LTYPE_CURVE;
        sp->AddKnot(SplineKnot(kt, lt, p, in, out, mat, fl));
    }
    In c(closed);
    sp->SetClosed(c.I() ? 1 : 0);
    return IO_OK;
}

IOResult LoadNamedSet(BezierShape& sh, ILoad* l) {
    MSTR name;
    std::vector<uint8_t> id, bits;
    IOResult r;
    while ((r = l->OpenChunk()) == IO_OK) {
        if (l->CurChunkID() == CH_SET_NAME && l->ReadWStringChunk(name) != IO_OK) return IO_ERROR;
        if (l->CurChunkID() == CH_SET_ID && ReadAll(l, id, 4) != IO_OK) return IO_ERROR;
        if (l->CurChunkID() == CH_SET_BITS && ReadAll(l, bits, 0) != IO_OK) return IO_ERROR;
        if (l->CloseChunk() != IO_OK) return IO_ERROR;
    }
    // Only the ID is required. Without a name chunk the set gets an empty name, and without bits
    // it covers no spline.
    if (r != IO_END || id.size() != 4) return IO_ERROR;
    ShapeVSel set;
    In b(bits);
    while (b.Left() >= 4) {
        const int32_t n = b.I();
        // The count is checked against the bytes that remain before anything is made from it. A
        // count of 1000 with 7 bytes left fails here instead of allocating 1000 bits.
        if (n < 0 || (size_t)n > b.Left()) return IO_ERROR;
        set.Insert(set.Count(), n);
        BitArray& ba = set[set.Count() - 1];
        for (int j = 0; j < n; ++j) ba.Set(j, b.b[b.at + (size_t)j] != 0);
        // The bits were read directly from the buffer, so the position is moved past them by hand
        // to the next count.
        b.at += (size_t)n;
    }
    // One to three bytes left over cannot be a count, so the chunk is damaged.
    if (b.Left()) return IO_ERROR;
    In i(id);
    sh.vselSet.AppendSet(set, i.U(), name);
    return IO_OK;
}

IOResult LoadShape(BezierShape& sh, ILoad* l) {
    // The shape is emptied first; splines and sets are then added in file order. After a failure
    // the shape holds what was read so far.
    sh.NewShape();
    IOResult r;
    while ((r = l->OpenChunk()) == IO_OK) {
        if (l->CurChunkID() == CH_SPLINE && LoadSpline(sh, l) != IO_OK) return IO_ERROR;
        if (l->CurChunkID() == CH_NAMED_SET && LoadNamedSet(sh, l) != IO_OK) return IO_ERROR;
        if (l->CloseChunk() != IO_OK) return IO_ERROR;
    }
    if (r != IO_END) return IO_ERROR;
    // The vertex selection is sized from the splines, so this must wait until all of them are
    // loaded.
    sh.vertSel.SetSize(sh);
    sh.InvalidateGeomCache();
    return IO_OK;
}


// --------------------------------------------------------- polygon meshes

IOResult SavePoly(const MNMesh& mm, ISave* s) {
    Out v, f, mv, mf;
    // Dead vertices are written too. Leaving them out would shift the later ones, and the faces'
    // indices would need renumbering.
    for (int i = 0; i < mm.VNum(); ++i) {
        v.P(mm.V(i)->p);
        v.U(mm.V(i)->ExportFlags());
    }
    const MNMap* map = mm.MapActive(1) ? mm.M(1) : nullptr;
    // Map faces pair with the faces by index, so a map with another number of faces is not saved.
    if (map && map->FNum() != mm.FNum()) map = nullptr;
    for (int i = 0; i < mm.FNum(); ++i) {
        const MNFace* fc = mm.F(i);
        // A dead face is left out together with its map face, which keeps the two streams in step:
        // if face 1 of 3 is dead, the second entry of both streams is face 2.
        if (fc->GetFlag(MN_DEAD)) continue;
        f.I(fc->deg), f.U(fc->smGroup), f.U(fc->material), f.U(fc->ExportFlags());
        for (int k = 0; k < fc->deg; ++k) f.I(fc->vtx[k]);
        if (map) {
            const MNMapFace* t = map->F(i);
            mf.I(t->deg);
            for (int k = 0; k < t->deg; ++k) mf.I(t->tv[k]);
        }
    }
    for (int i = 0; map && i < map->VNum(); ++i) mv.P(*map->V(i));
    IOResult r = WriteChunk(s, CH_POLY_VERTS, v);
    if (r == IO_OK) r = WriteChunk(s, CH_POLY_FACES, f);
    if (r == IO_OK && map) r = WriteChunk(s, CH_POLY_MAP_VERTS, mv);
    if (r == IO_OK && map) r = WriteChunk(s, CH_POLY_MAP_FACES, mf);
    return r;
}

// Reads one face of a stream: its degree (at least 3, and no more indices
// than the stream still holds), the header words, then that many indices
// below limit.
bool ReadLoop(In& in, int limit, size_t headerWords, std::vector<uint32_t>& header, std::vector<int>& loop) {
    // Both loops of LoadPoly read through this, with three header words for a face and none for a
    // map face. header and loop are resized on each call, so the caller can use the same vectors
    // again. After false the stream's position has no meaning.
    if (in.Left() < 4) return false;
    const int32_t deg = in.I();
    // The degree is tested before it sizes anything. The header's length is checked first so that
    // the subtraction cannot wrap, and dividing the rest avoids multiplying a huge degree. A quad
    // with three header words needs 12 + 16 = 28 bytes; with 24 left, (24 - 12) / 4 = 3 is less
    // than 4 and it is refused.
    if (deg < 3 || in.Left() < 4 * headerWords || (size_t)deg > (in.Left() - 4 * headerWords) / 4) return false;
    header.resize(headerWords);
    for (uint32_t& h : header) h = in.U();
    loop.resize((size_t)deg);
    for (int& x : loop) {
        x = in.I();
        if (x < 0 || x >= limit) return false;
    }
    return true;
}

IOResult LoadPoly(MNMesh& mm, ILoad* l) {
    std::vector<uint8_t> verts, faces, mverts, mfaces;
    if (ReadDataChunks(l, {{CH_POLY_VERTS, &verts, 16}, {CH_POLY_FACES, &faces, 4}, {CH_POLY_MAP_VERTS, &mverts, 12},
                           {CH_POLY_MAP_FACES, &mfaces, 4}}) != IO_OK)
        return IO_ERROR;
    // The old mesh is cleared only once all chunks are read, so an unreadable file leaves it as it
    // was. Errors found further down leave it half built.
    mm.ClearAndFree();
    const int nv = (int)(verts.size() / 16);
    In vi(verts);
    for (int i = 0; i < nv; ++i) {
        Point3 p = vi.P();
        const DWORD fl = vi.U();
        // The mesh was just emptied, so the new vertex has index i and the stored face indices fit
        // without translation.
        mm.NewVert(p);
        // The dead bit is masked out here and for the faces, so a flag word from the file cannot
        // make a new element dead.
        mm.V(i)->ImportFlags(fl & ~(DWORD)MN_DEAD);
    }
    In fi(faces);
    std::vector<int> loop;
    std::vector<uint32_t> head;
    // The stream has no face count; the faces are read until the buffer is used up, and a
    // remainder too short for a face is an error.
    while (fi.Left()) {
        if (!ReadLoop(fi, nv, 3, head, loop)) return IO_ERROR;
        const int f = mm.CreateFace((int)loop.size(), loop.data());
        mm.F(f)->smGroup = head[0];
        mm.F(f)->material = (MtlID)head[1];
        mm.F(f)->ImportFlags(head[2] & ~(DWORD)MN_DEAD);
    }
    if (!mfaces.empty() || !mverts.empty()) {
        const int ntv = (int)(mverts.size() / 12);
        // Channels count from 0, so channel 1 needs two of them.
        mm.SetMapNum(2);
        mm.InitMap(1);
        MNMap* map = mm.M(1);
        if (!map) return IO_ERROR;
        map->setNumVerts(ntv);
        In mvi(mverts);
        for (int i = 0; i < ntv; ++i) *map->V(i) = mvi.P();
        map->setNumFaces(mm.FNum());
        In mfi(mfaces);
        for (int i = 0; i < mm.FNum(); ++i) {
            // Each face must have a map face of the same degree, since their corners pair by
            // position. This also refuses a file with map vertices but no map faces when the mesh
            // has faces.
            if (!ReadLoop(mfi, ntv, 0, head, loop) || (int)loop.size() != mm.F(i)->deg) return IO_ERROR;
            map->F(i)->MakePoly((int)loop.size(), loop.data());
        }
        if (mfi.Left()) return IO_ERROR;
    }
    // Builds the edges and connections from the finished faces, so it must come after the last one
    // is created.
    mm.FillInMesh();
    return IO_OK;
}

// --------------------------------------------------------- materials

IOResult SaveMtl(Mtl* m, ISave* s) {
    IOResult r = WriteName(s, CH_MTL_NAME, m->GetName());
    if (r != IO_OK) return r;
    if (m->ClassID() == DMTL_CLASSID) {
        Out c;
        // Three colours of three floats make the 36 bytes LoadMtl asks for, in the order it reads
        // them.
        for (Color col : {m->GetAmbient(), m->GetDiffuse(), m->GetSpecular()}) c.F(col.r), c.F(col.g), c.F(col.b);
        return WriteChunk(s, CH_MTL_COLORS, c);
    }
    // The cast holds because IsBuiltin lets through only the two material classes, and the
    // standard one has returned above.
    auto* multi = static_cast<MultiMtl*>(m);
    Out n;
    n.I(multi->NumSubMtls());
    r = WriteChunk(s, CH_MULTI_COUNT, n);
    // Only the slots' names are written here, not their materials. One name chunk for each slot,
    // empty names included, is what lets the loader check the count.
    for (int i = 0; r == IO_OK && i < multi->NumSubMtls(); ++i) {
        MSTR name;
        multi->GetSubMtlName(i, name);
        r = WriteName(s, CH_MULTI_SLOT_NAME, name);
    }
    return r;
}

IOResult LoadMtl(Mtl* m, ILoad* l) {
    const bool multi = m->ClassID() == MULTI_CLASSID;
    std::vector<MSTR> slotNames;
    // Without a count chunk the material's present number of slots is what the names must match;
    // one made by MakeMulti starts with 0.
    int slots = multi ? static_cast<MultiMtl*>(m)->NumSubMtls() : 0;
    IOResult r;
    while ((r = l->OpenChunk()) == IO_OK) {
        std::vector<uint8_t> data;
        MSTR name;
        switch (l->CurChunkID()) {
            case CH_MTL_NAME:
                if (l->ReadWStringChunk(name) != IO_OK) return IO_ERROR;
                m->SetName(name);
                break;
            case CH_MTL_COLORS: {
                // ReadAll lets an empty chunk through, since 0 is a multiple of 36, so the exact
                // size is tested too before nine floats are read.
                if (ReadAll(l, data, 36) != IO_OK || data.size() != 36) return IO_ERROR;
                In c(data);
                float v[9];
                for (float& x : v) x = c.F();
                m->SetAmbient(Color(v[0], v[1], v[2]), 0);
                m->SetDiffuse(Color(v[3], v[4], v[5]), 0);
                m->SetSpecular(Color(v[6], v[7], v[8]), 0);
                break;
            }
            case CH_MULTI_COUNT: {
                if (ReadAll(l, data, 4) != IO_OK || data.size() != 4) return IO_ERROR;
                In c(data);
                const int32_t n = c.I();
                // A slot count in a standard material means the data does not belong to this
                // class.
                if (!multi || n < 0) return IO_ERROR;
                // The slots are made once their names are read: a count the
                // file does not name slot by slot is damage, and a small
                // file never makes many slots.
                slots = n;
                break;
            }
            case CH_MULTI_SLOT_NAME:
                if (l->ReadWStringChunk(name) != IO_OK) return IO_ERROR;
                slotNames.push_back(name);
                break;
            default: break;
        }
        if (l->CloseChunk() != IO_OK) return IO_ERROR;
    }
    if (r != IO_END) return IO_ERROR;
    if (multi) {
        auto* mm = static_cast<MultiMtl*>(m);
        // A count of 1000000 with two names ends here, before any slot is made.
        if ((int)slotNames.size() != slots) return IO_ERROR;
        mm->SetNumSubMtls(slots);
        for (int i = 0; i < mm->NumSubMtls(); ++i) mm->SetSubMtlName(i, slotNames[(size_t)i]);
    }
    return IO_OK;
}

// --------------------------------------------------------- descriptors

class BuiltinDesc : public ClassDesc {
public:
    // The name's pointer is kept, not copied, so it must stay valid as long as the descriptor; the
    // callers pass string literals.
    BuiltinDesc(SClass_ID s, Class_ID c, const MCHAR* name, void* (*make)()) : s_(s), c_(c), name_(name), make_(make) {}
    int IsPublic() override { return FALSE; }
    // The loading flag makes no difference: the object is made the same way for a file as for a
    // new scene.
    void* Create(BOOL) override { return make_(); }
    const MCHAR* ClassName() override { return name_; }
    const MCHAR* NonLocalizedClassName() override { return name_; }
    SClass_ID SuperClassID() override { return s_; }
    Class_ID ClassID() override { return c_; }
    const MCHAR* Category() override { return L""; }

private:
    SClass_ID s_;
    Class_ID c_;
    const MCHAR* name_;
    void* (*make_)();
};

void* MakeTri() { return CreateNewTriObject(); }
void* MakeSpline() { return new SplineShape; }
void* MakeStdMat() { return NewDefaultStdMat(); }
// A void pointer cannot be adjusted later, so the cast settles which address it carries: that of
// the Object part.
void* MakePoly() { return static_cast<Object*>(CreateEditablePolyObject()); }
void* MakeMulti() {
    // The default slots' materials are not part of the file: free them.
    MultiMtl* m = NewDefaultMultiMtl();
    // The pointers are collected first, because with no slots left the material can no longer be
    // asked for them. They are deleted only after the slots have let go of them, and an empty slot
    // is skipped.
    std::vector<Mtl*> defaults;
    for (int i = 0; i < m->NumSubMtls(); ++i) defaults.push_back(m->GetSubMtl(i));
    m->SetNumSubMtls(0);
    for (Mtl* d : defaults)
        if (d) d->DeleteMe();
    return m;
}

// Both ids must match. kind is 0 for a triangle mesh, 1 for a spline shape, 2 for either material
// and 3 for a polygon mesh, and is left alone when the answer is false. The casts in SaveBuiltin
// and LoadBuiltin rest on it, so a new class needs a branch here and in both of them.
bool IsBuiltin(ReferenceMaker* m, int* kind) {
    const SClass_ID s = m->SuperClassID();
    const Class_ID c = m->ClassID();
    if (s == GEOMOBJECT_CLASS_ID && c == triObjectClassID) return *kind = 0, true;
    if (s == SHAPE_CLASS_ID && c == splineShapeClassID) return *kind = 1, true;
    if (s == MATERIAL_CLASS_ID && (c == DMTL_CLASSID || c == MULTI_CLASSID)) return *kind = 2, true;
    if (s == GEOMOBJECT_CLASS_ID && c == polyObjectClassID) return *kind = 3, true;
    return false;
}

}  // namespace

void RegisterBuiltinClasses() {
    // The descriptors are static because their addresses are handed to the class directory and
    // must stay valid after this function returns.
    static BuiltinDesc tri(GEOMOBJECT_CLASS_ID, triObjectClassID, L"Editable Mesh", &MakeTri);
    static BuiltinDesc spline(SHAPE_CLASS_ID, splineShapeClassID, L"Editable Spline", &MakeSpline);
    static BuiltinDesc stdmat(MATERIAL_CLASS_ID, DMTL_CLASSID, L"Standard", &MakeStdMat);
    static BuiltinDesc multi(MATERIAL_CLASS_ID, MULTI_CLASSID, L"Multi/Sub-Object", &MakeMulti);
    static BuiltinDesc poly(GEOMOBJECT_CLASS_ID, polyObjectClassID, L"Editable Poly", &MakePoly);
    for (ClassDesc* cd : {(ClassDesc*)&tri, (ClassDesc*)&spline, (ClassDesc*)&stdmat, (ClassDesc*)&multi,
                          (ClassDesc*)&poly})
        ClassDirectory::Get().AddClass(cd);
}

IOResult SaveBuiltin(ReferenceMaker* m, ISave* isave) {
    int kind = -1;
    // IO_END tells the caller that the class is not one of these and nothing was written; it is
    // not a failure.
    if (!IsBuiltin(m, &kind)) return IO_END;
    if (kind == 0) return SaveMesh(static_cast<TriObject*>(m)->GetMesh(), isave);
    if (kind == 1) return SaveShape(static_cast<SplineShape*>(m)->GetShape(), isave);
    if (kind == 3) return SavePoly(static_cast<PolyObject*>(m)->GetMesh(), isave);
    return SaveMtl(static_cast<Mtl*>(m), isave);
}

// The object must already exist with the right class, and the loader must stand at the level that
// holds its chunks, which is read to its end. As in saving, IO_END means that the class is not
// handled here and nothing was read.
IOResult LoadBuiltin(ReferenceMaker* m, ILoad* iload) {
    int kind = -1;
    if (!IsBuiltin(m, &kind)) return IO_END;
    if (kind == 0) return LoadMesh(static_cast<TriObject*>(m)->GetMesh(), iload);
    if (kind == 1) return LoadShape(static_cast<SplineShape*>(m)->GetShape(), iload);
    if (kind == 3) return LoadPoly(static_cast<PolyObject*>(m)->GetMesh(), iload);
    return LoadMtl(static_cast<Mtl*>(m), iload);
}

}  // namespace qnhost
