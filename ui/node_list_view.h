// The source-node list view of the Base Params rollout (control 1002): item
// k stands for row k, with the row node's colour swatch (image k of the
// list's small image list), its name and the swatch of the row it is linked
// to. Rows whose node is not valid keep a placeholder item and image, so
// item and image k always belong to row k. Every routine does nothing on a
// null or destroyed window.
#pragma once
#include "ToolTipExtender.h"
#include "commctrl.h"
#include "iparamb2.h"
#include "wingdi.h"

class QuarnelMoldingObject;

// The single selected item of the list: -1 when none is selected, -2 when
// several are.
int GetSelectedListRow(HWND list);
// Makes row the only selected item (no item for a negative row), scrolls to
// it and shows its node's name as the list's tooltip.
void SelectNodeListRow(HWND list, int row, IParamBlock2* pb);

// The colour a node's swatch shows: its wire colour corrected for the
// display gamma (black for an invalid node or a failing read).
COLORREF NodeSwatchColor(INode* node);
// A new 16 x 16 bitmap filled with color; the caller owns it.
HBITMAP CreateColorBitmap(HDC hdc, COLORREF color);
// Appends (index < 0) or replaces (index >= 0) the node's colour image;
// nothing for an invalid node.
void AddNodeColorImage(INode* node, HIMAGELIST images, int index);

// Sets item index's texts and linked image, inserting the item first when insert.
void SetNodeListItem(HWND list, WStr name, int index, int linkedImage, bool insert);
void AppendNodeListItem(HWND list, INode* node);
void InsertNodeListItem(HWND list, INode* node, int index, int linkedImage);
// Takes out item and image index; the later items keep pointing at their
// own rows' images and at their linked rows' (one lower now).
int RemoveNodeListItem(HWND list, int index);
// Item row shows its entry of obj's "NodeList": swatch, name, linked image.
void ShowNodeListItem(HWND list, QuarnelMoldingObject* obj, int row);
// The list shows obj's "NodeList" again, one item per entry (surplus items
// go from the end, missing ones are appended), with obj's row selected.
void ReloadNodeList(HWND list, QuarnelMoldingObject* obj);

// Sets the list's styles and its three columns.
void SetupNodeListColumns(HWND dlg);
// Builds the list of dlg from obj's rows (Base Params set-up).
void SetupNodeList(HWND dlg, QuarnelMoldingObject* obj);

// Paints the swatches of row and its linked row straight onto the list (of
// hWnd's control 1002 when onList, else hWnd itself).
void PaintNodeListSwatches(HWND hWnd, int row, int linkedRow, IParamBlock2* pb, bool onList);
// After a click that left no single selection: selects the object's row again.
void RefreshNodeListSelection(HWND dlg, QuarnelMoldingObject* obj);

// The module's tooltip extender, shared by every list the module shows.
ToolTipExtender& GetNodeListToolTip();
