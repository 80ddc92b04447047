// The molding object's own scene chunks, beside its parameter block:
// 0x0100 ShowIcon (int32), 0x0110 DummySize (float32), 0x0120 SelectedRow
// (int32), four bytes each, written in that order.
#include <cstdint>
#include <cstring>

#include "object/params_block.h"
#include "object/quarnel_molding_object.h"

namespace {

constexpr USHORT kShowIconChunk = 0x0100;
constexpr USHORT kDummySizeChunk = 0x0110;
constexpr USHORT kSelectedRowChunk = 0x0120;
constexpr ULONG kChunkBytes = 4;

IOResult WriteChunk(ISave* isave, USHORT id, const void* data) {
    isave->BeginChunk(id);
    ULONG written = 0;
    const IOResult res = isave->Write(data, kChunkBytes, &written);
    isave->EndChunk();
    if (res != IO_OK) return res;
    return written == kChunkBytes ? IO_OK : IO_ERROR;
}

// Reads the four bytes of the open chunk into out. A chunk of another size
// is left unread (out keeps its value) and marks the load as having dropped
// data; a failed read fails the load.
IOResult ReadChunk(ILoad* iload, void* out) {
    if (iload->CurChunkLength() != kChunkBytes) {
        iload->SetObsolete();
        return IO_OK;
    }
    unsigned char buf[kChunkBytes];
    ULONG read = 0;
    const IOResult res = iload->Read(buf, kChunkBytes, &read);
    if (res != IO_OK) return res;
    if (read != kChunkBytes) return IO_ERROR;
    std::memcpy(out, buf, kChunkBytes);
    return IO_OK;
}

}  // namespace

IOResult QuarnelMoldingObject::Save(ISave* isave) {
    if (!isave) return IO_ERROR;
    const std::int32_t showIcon = ShowIcon;
    const float dummySize = DummySize;
    const std::int32_t selectedRow = SelectedRow;
    IOResult res = WriteChunk(isave, kShowIconChunk, &showIcon);
    if (res != IO_OK) return res;
    res = WriteChunk(isave, kDummySizeChunk, &dummySize);
    if (res != IO_OK) return res;
    return WriteChunk(isave, kSelectedRowChunk, &selectedRow);
}

IOResult QuarnelMoldingObject::Load(ILoad* iload) {
    if (!iload) return IO_ERROR;
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult readRes = IO_OK;
        switch (iload->CurChunkID()) {
            case kShowIconChunk: {
                std::int32_t v = ShowIcon;
                readRes = ReadChunk(iload, &v);
                ShowIcon = v;
                break;
            }
            case kDummySizeChunk: {
                float v = DummySize;
                readRes = ReadChunk(iload, &v);
                DummySize = v;
                // The block may still be the constructor's one here; the
                // value goes into whichever block the object holds.
                if (readRes == IO_OK && ParamBlock) ParamBlock->SetValue(pb_DummySize, 0, DummySize, 0);
                break;
            }
            case kSelectedRowChunk: {
                std::int32_t v = SelectedRow;
                readRes = ReadChunk(iload, &v);
                SelectedRow = v < -1 ? -1 : v;
                // The rows are known once the block's references are in
                // place; the row is checked against them then.
                iload->RegisterPostLoadCallback(&SelectedRowCheck);
                break;
            }
            default:
                break;  // not ours: skipped
        }
        if (readRes != IO_OK) return readRes;
        const IOResult closeRes = iload->CloseChunk();
        if (closeRes != IO_OK) return closeRes;
    }
    // IO_END: no further chunk. Anything else is a damaged stream.
    return res == IO_END ? IO_OK : res;
}

void QuarnelMoldingObject::CheckSelectedRow() {
    const int rows = ParamBlock ? ParamBlock->Count(pb_NodeList) : 0;
    if (SelectedRow < -1) SelectedRow = -1;
    if (SelectedRow >= rows) SelectedRow = rows - 1;
}

void QuarnelMoldingObject::SelectedRowPostLoad::proc(ILoad*) {
    if (Object) Object->CheckSelectedRow();
}
