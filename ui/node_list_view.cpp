/*
 * Builds and maintains the node list: column 0 shows a row's colour, column 1 its node's name and
 * column 2 the colour of the row it is linked to. One image list serves both colour columns, and
 * image k must stay the swatch of row k, so a linked row's number is also its image index. Adding
 * or removing an item therefore changes the image list first and then renumbers the items.
 * SetupNodeList must run before the other edits, as it supplies the images and columns they use.
 * Selection and tooltip follow the object's SelectedRow.
 */
#include "ui/node_list_view.h"

#include <algorithm>
#include <cmath>

#include "gamma.h"
#include "iColorMan.h"
#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "resources/resource.h"

namespace {

constexpr int kSwatchSize = 16;
constexpr int kFirstColumnWidth = 18;
// LVS_EX_SUBITEMIMAGES is what allows column 2 to show an image; without it only column 0 could.
constexpr DWORD kListStyles = LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;

INode* NodeAt(IParamBlock2* pb, int row) {
    INode* node = nullptr;
    Interval iv = FOREVER;
    // A null block or a row out of range gives a null node, which callers treat like any other
    // invalid node.
    if (!pb || row < 0 || row >= pb->Count(pb_NodeList)) return nullptr;
    pb->GetValue(pb_NodeList, 0, node, iv, row);
    return node;
}

BYTE GammaChannel(BYTE c, float gamma) {
    // Written as a negation so that a NaN gamma is caught along with zero and negative ones; the
    // channel then passes unchanged.
    if (!(gamma > 0.0f)) return c;
    // The channel is scaled to 0..1, raised to 1/gamma and scaled back: 128 at gamma 2.2 becomes
    // 186, while 0 and 255 stay as they are.
    const double v = 255.0 * std::pow(c / 255.0, 1.0 / gamma);
    return (BYTE)std::clamp(std::lround(v), 0L, 255L);
}

// A theme colour lightened by 0.1 a channel, clamped so that light themes
// do not wrap to near black.
COLORREF ListBackground() {
    const Point3 c = GetColorManager()->GetColorAsPoint3(kBackground, 0);
    // A channel of 0.95 comes to 268 and is held at 255; cast to a byte without the clamp it would
    // become 12.
    auto channel = [](float v) { return (BYTE)std::clamp((int)((v + 0.1f) * 255.0f + 0.5f), 0, 255); };
    return RGB(channel(c.x), channel(c.y), channel(c.z));
}

HIMAGELIST ImagesOf(HWND list) { return (HIMAGELIST)SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0); }

void SetItemImage(HWND list, int index, int sub, int image) {
    LVITEMW it{};
    it.mask = LVIF_IMAGE;
    it.iItem = index;
    it.iSubItem = sub;
    it.iImage = image;
    SendMessageW(list, LVM_SETITEMW, 0, (LPARAM)&it);
}

// Points the column-0 image of every item from `from` on at its own row.
void RenumberImages(HWND list, int from) {
    const int n = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    // Item i takes image i, so the image list must already be in its final order when this runs.
    for (int i = std::max(0, from); i < n; ++i) SetItemImage(list, i, 0, i);
}

// A swatch image of color with its mask, deleted with the value.
struct SwatchImage {
    explicit SwatchImage(COLORREF color) {
        HDC screen = GetDC(nullptr);
        bmp = CreateColorBitmap(screen, color);
        ReleaseDC(nullptr, screen);
        mask = CreateBitmap(kSwatchSize, kSwatchSize, 1, 1, nullptr);
    }
    ~SwatchImage() {
        DeleteObject(bmp);
        DeleteObject(mask);
    }
    // Copying is ruled out because two copies would delete the same bitmaps twice.
    SwatchImage(const SwatchImage&) = delete;
    SwatchImage& operator=(const SwatchImage&) = delete;
    HBITMAP bmp, mask;
};

// Adds an image of color to the list's images at index (appends past the end).
void InsertImage(HIMAGELIST images, int index, COLORREF color) {
    const SwatchImage swatch(color);
    // ImageList_Add copies the bitmap, so the swatch can be deleted when this function ends. On
    // failure it answers -1 and the loop below does not run.
    const int at = ImageList_Add(images, swatch.bmp, swatch.mask);
    // The new image lands at the end and is swapped down to its place. With 4 images and index 1
    // it starts at 4 and trades with 3, 2 and 1, which moves the old images 1 to 3 up by one in
    // unchanged order.
    for (int k = at; k > index && k > 0; --k) ImageList_Copy(images, k, images, k - 1, ILCF_SWAP);
}

void ReplaceImage(HIMAGELIST images, int index, COLORREF color) {
    const SwatchImage swatch(color);
    ImageList_Replace(images, index, swatch.bmp, swatch.mask);
}

int LinkedImage(HWND list, int index) {
    LVITEMW it{};
    it.mask = LVIF_IMAGE;
    it.iItem = index;
    it.iSubItem = 2;
    // Preset to -1, the value that stands for no linked row.
    it.iImage = -1;
    return SendMessageW(list, LVM_GETITEMW, 0, (LPARAM)&it) ? it.iImage : -1;
}

// After row `removed` went: links to it show nothing, links past it move
// down with their rows.
void RenumberLinkedImages(HWND list, int removed) {
    const int n = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        const int linked = LinkedImage(list, i);
        // When row 2 goes, a link to 2 becomes -1, a link to 5 becomes 4 and a link to 1 stays.
        if (linked == removed) SetItemImage(list, i, 2, -1);
        else if (linked > removed) SetItemImage(list, i, 2, linked - 1);
    }
}

// The colour image of a row: its node's swatch, or a placeholder for an
// invalid node, so that image k stays row k's.
COLORREF RowImageColor(INode* node) { return inode_is_valid(node) ? NodeSwatchColor(node) : RGB(0, 0, 0); }

WStr NodeName(INode* node) { return inode_is_valid(node) ? WStr(node->GetName()) : WStr(); }

}  // namespace

ToolTipExtender& GetNodeListToolTip() {
    // One extender is shared by the selection and hover code, so either can compare or remove the
    // tooltip the other has set.
    static ToolTipExtender extender;
    return extender;
}

int GetSelectedListRow(HWND list) {
    const int selected = (int)SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0);
    // Negative answers mean that there is no single selected row: -1 for none, -2 for several.
    // Callers that need just one row can test for less than zero.
    if (selected <= 0) return -1;
    if (selected > 1) return -2;
    return (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
}

void SelectNodeListRow(HWND list, int row, IParamBlock2* pb) {
    if (!IsWindow(list) || !pb) return;
    const int count = pb->Count(pb_NodeList);
    // A row past the last entry leaves the present selection alone, whereas a negative row goes on
    // and clears it.
    if (row >= count) return;
    // Every item at once: one notification of item -1, which the rollout
    // does not take for a selection of its own.
    LVITEMW st{};
    st.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&st);
    GetNodeListToolTip().RemoveToolTips();
    // The messages above notify the parent window, whose handlers run before they return, so the
    // list is tested again.
    if (row < 0 || !IsWindow(list)) return;
    st.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&st);
    POINT at{};
    // LVM_SCROLL takes a distance rather than a target; the row's position in the view serves as
    // that distance.
    if (SendMessageW(list, LVM_GETITEMPOSITION, (WPARAM)row, (LPARAM)&at)) SendMessageW(list, LVM_SCROLL, at.x, at.y);
    INode* node = NodeAt(pb, row);
    if (inode_is_valid(node)) GetNodeListToolTip().SetToolTip(list, WStr(node->GetName()));
}

COLORREF NodeSwatchColor(INode* node) {
    if (!inode_is_valid(node)) return RGB(0, 0, 0);
    DWORD wire = 0;
    // A failure while reading the wire colour falls back to black, so one bad node does not
    // interrupt the drawing of the list.
    try {
        wire = node->GetWireColor();
    } catch (...) {
        wire = 0;
    }
    const float g = gammaMgr.GetDisplayGamma();
    return RGB(GammaChannel(GetRValue(wire), g), GammaChannel(GetGValue(wire), g), GammaChannel(GetBValue(wire), g));
}

HBITMAP CreateColorBitmap(HDC hdc, COLORREF color) {
    // The bitmap is made from the caller's DC, not from the memory DC, which starts out monochrome
    // and would give a bitmap without colour. The caller owns the result and must delete it.
    HBITMAP bmp = CreateCompatibleBitmap(hdc, kSwatchSize, kSwatchSize);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, bmp);
    HBRUSH brush = CreateSolidBrush(color);
    const RECT r{0, 0, kSwatchSize, kSwatchSize};
    FillRect(mem, &r, brush);
    DeleteObject(brush);
    // The bitmap is taken out of the DC before the DC goes, as an image list cannot add a bitmap
    // that is still selected.
    SelectObject(mem, old);
    DeleteDC(mem);
    return bmp;
}

void AddNodeColorImage(INode* node, HIMAGELIST images, int index) {
    if (!inode_is_valid(node) || !images) return;
    const SwatchImage swatch(NodeSwatchColor(node));
    // A negative index appends and any other replaces. An invalid node adds nothing, so callers
    // that need one image per row use RowImageColor instead.
    if (index < 0) ImageList_Add(images, swatch.bmp, swatch.mask);
    else ImageList_Replace(images, index, swatch.bmp, swatch.mask);
}

// Fills all three columns of an item, creating it first when insert is set. An inserted item takes
// image number index, so that image must already be in place.
void SetNodeListItem(HWND list, WStr name, int index, int linkedImage, bool insert) {
    if (!IsWindow(list)) return;
    LVITEMW it{};
    if (insert) {
        it.mask = LVIF_IMAGE;
        it.iItem = index;
        it.iImage = index;
        // The control answers with the position it used, and the texts below go there; a negative
        // answer means that no item was created.
        index = (int)SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&it);
        if (index < 0) return;
    }
    it = LVITEMW{};
    it.mask = LVIF_TEXT;
    it.pszText = const_cast<LPWSTR>(L"");
    SendMessageW(list, LVM_SETITEMTEXTW, (WPARAM)index, (LPARAM)&it);
    it.iSubItem = 1;
    it.pszText = const_cast<LPWSTR>(name.data());
    SendMessageW(list, LVM_SETITEMTEXTW, (WPARAM)index, (LPARAM)&it);
    SetItemImage(list, index, 2, linkedImage);
    it.iSubItem = 2;
    it.pszText = const_cast<LPWSTR>(L"");
    SendMessageW(list, LVM_SETITEMTEXTW, (WPARAM)index, (LPARAM)&it);
}

void AppendNodeListItem(HWND list, INode* node) {
    if (!IsWindow(list)) return;
    const int n = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    // The count taken before the insertion is both the new image's and the new item's index, which
    // keeps the two in step.
    InsertImage(ImagesOf(list), n, RowImageColor(node));
    SetNodeListItem(list, NodeName(node), n, -1, true);
}

void InsertNodeListItem(HWND list, INode* node, int index, int linkedImage) {
    if (!IsWindow(list)) return;
    const int n = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    // An index past the end becomes an append, and a negative one inserts at the top.
    index = std::clamp(index, 0, n);
    // The image goes in at the index and the later rows' images move up with
    // their items (replacing image index would take the next row's colour).
    InsertImage(ImagesOf(list), index, RowImageColor(node));
    SetNodeListItem(list, NodeName(node), index, linkedImage, true);
    // The new item already has its image. With 4 items and index 1, the items now at 2 to 4 are
    // pointed at images 2 to 4.
    RenumberImages(list, index + 1);
}

int RemoveNodeListItem(HWND list, int index) {
    if (!IsWindow(list)) return index;
    // The index must name an existing item: ImageList_Remove takes -1 as a request to remove every
    // image. Later images move down by one, hence the two renumberings after the item is deleted.
    ImageList_Remove(ImagesOf(list), index);
    SendMessageW(list, LVM_DELETEITEM, (WPARAM)index, 0);
    RenumberImages(list, index);
    RenumberLinkedImages(list, index);
    return index;
}

void ShowNodeListItem(HWND list, QuarnelMoldingObject* obj, int row) {
    IParamBlock2* pb = obj ? obj->ParamBlock : nullptr;
    if (!IsWindow(list) || !pb || row < 0 || row >= (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) return;
    INode* node = NodeAt(pb, row);
    ReplaceImage(ImagesOf(list), row, RowImageColor(node));
    // Passing false rewrites the existing item in place; its column-0 image number stays valid
    // because only the picture behind it was replaced.
    SetNodeListItem(list, NodeName(node), row, obj->FindLinkedRow(row), false);
}

void ReloadNodeList(HWND list, QuarnelMoldingObject* obj) {
    IParamBlock2* pb = obj ? obj->ParamBlock : nullptr;
    if (!IsWindow(list) || !pb) return;
    const int entries = pb->Count(pb_NodeList);
    int items = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    // From the end, so that no later item has to move.
    while (items > entries) RemoveNodeListItem(list, --items);
    // Items that remain are rewritten even if their row is unchanged, as a removal elsewhere may
    // have altered their node or link.
    for (int k = 0; k < items; ++k) ShowNodeListItem(list, obj, k);
    for (int k = items; k < entries; ++k) {
        AppendNodeListItem(list, NodeAt(pb, k));
        // AppendNodeListItem leaves the link empty, so it is set here in a separate step.
        SetItemImage(list, k, 2, obj->FindLinkedRow(k));
    }
    SelectNodeListRow(list, obj->SelectedRow, pb);
}

void SetupNodeListColumns(HWND dlg) {
    HWND list = GetDlgItem(dlg, IDC_1002);
    if (!list) return;
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, kListStyles, kListStyles);
    RECT view{};
    SendMessageW(list, LVM_GETVIEWRECT, 0, (LPARAM)&view);
    // For a view 200 wide the columns get 18, 193 and 9 pixels, 20 more in total than the view.
    const int widths[3] = {kFirstColumnWidth, (int)(view.right - view.left) + 20 - kFirstColumnWidth * 3 / 2,
                           kFirstColumnWidth / 2};
    const wchar_t* titles[3] = {L"Colum1", L"Colum2", L"Colum3"};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNW col{};
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        col.fmt = LVCFMT_LEFT;
        col.cx = widths[c];
        col.pszText = const_cast<LPWSTR>(titles[c]);
        col.iSubItem = c;
        SendMessageW(list, LVM_INSERTCOLUMNW, (WPARAM)c, (LPARAM)&col);
    }
}

void SetupNodeList(HWND dlg, QuarnelMoldingObject* obj) {
    HWND list = GetDlgItem(dlg, IDC_1002);
    IParamBlock2* pb = obj ? obj->ParamBlock : nullptr;
    if (!list || !pb) return;
    HIMAGELIST images = ImageList_Create(kSwatchSize, kSwatchSize, ILC_COLOR24, 0, 0);
    const int rows = pb->Count(pb_NodeList);
    // The swatches are made in row order before any item exists, so an item inserted as row i
    // finds its image at i.
    for (int i = 0; i < rows; ++i) InsertImage(images, i, RowImageColor(NodeAt(pb, i)));
    const COLORREF back = ListBackground();
    SendMessageW(list, LVM_SETBKCOLOR, 0, (LPARAM)back);
    SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, (LPARAM)back);
    SendMessageW(list, LVM_SETOUTLINECOLOR, 0, (LPARAM)back);
    SendMessageW(list, LVM_SETTEXTCOLOR, 0, (LPARAM)GetColorManager()->GetColor(kWindowText, 0));
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, (LPARAM)GetColorManager()->GetColor(kHilightText, 0));
    // Setting the images returns the list they replace. The control no longer holds that one, so
    // it is destroyed here.
    if (HIMAGELIST old = (HIMAGELIST)SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)images))
        ImageList_Destroy(old);
    // Columns come before the items, because texts and images in columns 1 and 2 need those
    // columns to exist.
    SetupNodeListColumns(dlg);
    // One item per row, a placeholder for a row without a valid node.
    for (int i = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); i < rows; ++i)
        SetNodeListItem(list, NodeName(NodeAt(pb, i)), i, obj->FindLinkedRow(i), true);
    SelectNodeListRow(list, obj->SelectedRow, pb);
}

void PaintNodeListSwatches(HWND hWnd, int row, int linkedRow, IParamBlock2* pb, bool onList) {
    if (!pb || row < 0 || row >= pb->Count(pb_NodeList)) return;
    INode* node = NodeAt(pb, row);
    if (!inode_is_valid(node)) return;
    INode* linked = linkedRow >= 0 ? NodeAt(pb, linkedRow) : nullptr;
    HWND list = onList ? GetDlgItem(hWnd, IDC_1002) : hWnd;
    if (!IsWindow(list)) return;
    HDC dc = GetDC(list);
    RECT item{};
    // LVM_GETITEMRECT reads this field as the choice of rectangle and then overwrites it with the
    // left edge.
    item.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&item);
    const int first = (int)SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0);
    const int second = (int)SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0);
    const RECT own{item.left + 4, item.top, first, item.bottom - 1};
    // The linked swatch starts where column 2 does: with widths of 18 and 193 that is 211.
    const RECT other{first + second, item.top, item.right, item.bottom};
    // Without a valid linked node column 2 is left as the list drew it.
    if (inode_is_valid(linked)) {
        HBRUSH b = CreateSolidBrush(NodeSwatchColor(linked));
        FillRect(dc, &other, b);
        DeleteObject(b);
    }
    HBRUSH b = CreateSolidBrush(NodeSwatchColor(node));
    FillRect(dc, &own, b);
    DeleteObject(b);
    ReleaseDC(list, dc);
}

void RefreshNodeListSelection(HWND dlg, QuarnelMoldingObject* obj) {
    IParamBlock2* pb = obj ? obj->ParamBlock : nullptr;
    HWND list = GetDlgItem(dlg, IDC_1002);
    // A list that already has one selected row is left alone, even if that row differs from
    // SelectedRow.
    if (!pb || !list || GetSelectedListRow(list) >= 0) return;
    const int count = pb->Count(pb_NodeList);
    if (obj->SelectedRow >= count) {
        // With 3 entries and SelectedRow 7 the last row, 2, is selected; with no entries the row
        // becomes -1 and the function ends below.
        obj->SelectedRow = count - 1;
        if (obj->SelectedRow >= 0) {
            const int row = obj->SelectedRow;
            obj->SelectedRow = -1;  // SetSelection ignores the row already selected
            obj->SetSelection(row);
        }
    }
    if (obj->SelectedRow < 0) return;
    SelectNodeListRow(list, obj->SelectedRow, pb);
    PaintNodeListSwatches(dlg, obj->SelectedRow, obj->FindLinkedRow(obj->SelectedRow), pb, true);
}
