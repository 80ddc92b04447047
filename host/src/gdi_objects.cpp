// GDI objects of the headless window model and the image lists built from
// them: every object is a table entry under a fresh handle.
#include <map>
#include <utility>
#include <memory>

#include "commctrl.h"
#include "wingdi.h"

namespace qnhost {
namespace {

// The kind is stored with each object and checked on lookup, so a handle of one kind is refused
// where another is needed.
enum class Kind { WindowDC, MemoryDC, Bitmap, Brush, ImageList };

struct GdiObject {
    explicit GdiObject(Kind k) : kind(k) {}
    Kind kind;
    HWND window = nullptr;          // window contexts
    HGDIOBJ selected = nullptr;     // memory contexts: the selected bitmap
    COLORREF color = 0;             // bitmaps, brushes
    std::vector<COLORREF> images;   // image lists
};

// The map keeps its entries in place while others are added or erased, so a pointer from Find
// stays good until that very object is erased.
struct Table {
    std::map<uintptr_t, GdiObject> objects;
    uintptr_t serial = 0;
    std::vector<FillRecord> fills;
};

// Created on first use, so it does not depend on the order in which static objects are
// initialised. It has no lock, so concurrent callers must take turns.
Table& T() {
    static Table t;
    return t;
}

uintptr_t New(GdiObject o) {
    // The serial only grows, so a handle is not given out again and a stale one finds nothing. The
    // first two are 0x6d1000000003 and 0x6d1000000005.
    const uintptr_t h = (uintptr_t)0x6d1000000001ull + 2 * (++T().serial);
    T().objects.emplace(h, std::move(o));
    return h;
}

GdiObject* Find(const void* h, Kind kind) {
    auto it = T().objects.find((uintptr_t)h);
    return it == T().objects.end() || it->second.kind != kind ? nullptr : &it->second;
}

GdiObject* FindAny(const void* h) {
    auto it = T().objects.find((uintptr_t)h);
    return it == T().objects.end() ? nullptr : &it->second;
}

bool Erase(const void* h) { return T().objects.erase((uintptr_t)h) > 0; }

}  // namespace

const std::vector<FillRecord>& WindowFills() { return T().fills; }
void ClearWindowFills() { T().fills.clear(); }
int LiveGdiObjects() { return (int)T().objects.size(); }

COLORREF BitmapColor(HBITMAP bmp) {
    GdiObject* b = Find(bmp, Kind::Bitmap);
    return b ? b->color : 0;
}

// A bad list or index gives 0, which cannot be told from an image whose color is 0.
COLORREF ImageListColor(HIMAGELIST himl, int i) {
    GdiObject* l = Find(himl, Kind::ImageList);
    return l && i >= 0 && i < (int)l->images.size() ? l->images[(size_t)i] : 0;
}

}  // namespace qnhost

using qnhost::Find;
using qnhost::Kind;

extern "C" {

HDC GetDC(HWND hWnd) {
    // A null window is accepted and recorded as such; any other must be an existing window.
    if (hWnd && !IsWindow(hWnd)) return nullptr;
    qnhost::GdiObject o(Kind::WindowDC);
    o.window = hWnd;
    return (HDC)qnhost::New(o);
}

// Accepts only contexts made by GetDC, while DeleteDC accepts only those made by
// CreateCompatibleDC; the wrong call fails and leaves the object alive.
int ReleaseDC(HWND, HDC hDC) { return Find(hDC, Kind::WindowDC) && qnhost::Erase(hDC) ? 1 : 0; }

HDC CreateCompatibleDC(HDC) { return (HDC)qnhost::New(qnhost::GdiObject(Kind::MemoryDC)); }

BOOL DeleteDC(HDC hdc) { return Find(hdc, Kind::MemoryDC) && qnhost::Erase(hdc) ? TRUE : FALSE; }

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
    // The size is checked but not kept. A bitmap is just one color here, 0 until a fill changes
    // it.
    return cx > 0 && cy > 0 ? (HBITMAP)qnhost::New(qnhost::GdiObject(Kind::Bitmap)) : nullptr;
}

HBITMAP CreateBitmap(int w, int h, UINT, UINT, const void*) {
    return w > 0 && h > 0 ? (HBITMAP)qnhost::New(qnhost::GdiObject(Kind::Bitmap)) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    qnhost::GdiObject o(Kind::Brush);
    o.color = color;
    return (HBRUSH)qnhost::New(o);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    qnhost::GdiObject* dc = Find(hdc, Kind::MemoryDC);
    if (!dc) dc = Find(hdc, Kind::WindowDC);
    if (!dc || !qnhost::FindAny(h)) return nullptr;
    // Null on the first selection, because a context starts with nothing selected.
    HGDIOBJ old = dc->selected;
    dc->selected = h;
    return old;
}

BOOL DeleteObject(HGDIOBJ ho) {
    qnhost::GdiObject* o = qnhost::FindAny(ho);
    // Contexts and image lists have their own release calls, so only bitmaps and brushes can be
    // deleted here.
    if (!o || o->kind == Kind::WindowDC || o->kind == Kind::MemoryDC || o->kind == Kind::ImageList) return FALSE;
    return qnhost::Erase(ho) ? TRUE : FALSE;
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    qnhost::GdiObject* brush = Find(hbr, Kind::Brush);
    if (!lprc || !brush) return 0;
    if (qnhost::GdiObject* mem = Find(hDC, Kind::MemoryDC)) {
        // A fill colors the whole bitmap, whatever the rectangle. If the selected bitmap has been
        // deleted, the lookup finds nothing and the fill still reports success.
        if (qnhost::GdiObject* bmp = Find(mem->selected, Kind::Bitmap)) bmp->color = brush->color;
        return 1;
    }
    qnhost::GdiObject* dc = Find(hDC, Kind::WindowDC);
    if (!dc) return 0;
    // Window fills change no pixels; they are logged for WindowFills, and the rectangle is copied
    // so the caller may reuse it.
    qnhost::T().fills.push_back({dc->window, *lprc, brush->color});
    return 1;
}

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
    return cx > 0 && cy > 0 ? (HIMAGELIST)qnhost::New(qnhost::GdiObject(Kind::ImageList)) : nullptr;
}

BOOL ImageList_Destroy(HIMAGELIST himl) { return Find(himl, Kind::ImageList) && qnhost::Erase(himl) ? TRUE : FALSE; }

int ImageList_Add(HIMAGELIST himl, HBITMAP bmp, HBITMAP) {
    qnhost::GdiObject* l = Find(himl, Kind::ImageList);
    qnhost::GdiObject* b = Find(bmp, Kind::Bitmap);
    if (!l || !b) return -1;
    // Takes the bitmap's color as it is now. Filling 0x0000FF, adding, then refilling the bitmap
    // leaves 0x0000FF in the list.
    l->images.push_back(b->color);
    return (int)l->images.size() - 1;
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP bmp, HBITMAP) {
    qnhost::GdiObject* l = Find(himl, Kind::ImageList);
    qnhost::GdiObject* b = Find(bmp, Kind::Bitmap);
    if (!l || !b || i < 0 || i >= (int)l->images.size()) return FALSE;
    l->images[(size_t)i] = b->color;
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
    qnhost::GdiObject* l = Find(himl, Kind::ImageList);
    if (!l) return FALSE;
    if (i == -1) {
        l->images.clear();
        return TRUE;
    }
    if (i < 0 || i >= (int)l->images.size()) return FALSE;
    // Later images move down by one: removing index 1 of three turns the old index 2 into 1.
    l->images.erase(l->images.begin() + i);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) {
    qnhost::GdiObject* l = Find(himl, Kind::ImageList);
    return l ? (int)l->images.size() : 0;
}

}  // extern "C"

extern "C" BOOL ImageList_Copy(HIMAGELIST himlDst, int iDst, HIMAGELIST himlSrc, int iSrc, UINT uFlags) {
    qnhost::GdiObject* dst = Find(himlDst, Kind::ImageList);
    qnhost::GdiObject* src = Find(himlSrc, Kind::ImageList);
    // Both slots must already exist, so a copy overwrites an image and never extends the list.
    // Source and destination may be the same list.
    if (!dst || !src || iDst < 0 || iSrc < 0 || iDst >= (int)dst->images.size() || iSrc >= (int)src->images.size())
        return FALSE;
    if (uFlags == ILCF_SWAP) std::swap(dst->images[(size_t)iDst], src->images[(size_t)iSrc]);
    else dst->images[(size_t)iDst] = src->images[(size_t)iSrc];
    return TRUE;
}
