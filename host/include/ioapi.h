// Saving and loading through the host's chunk streams.
//
// A stream is a sequence of chunks; a chunk is a 16-bit ID, a 32-bit length
// and its data. The length counts the 6 header bytes too; its top bit marks a
// container, a chunk whose data is a sequence of sub-chunks. A chunk holds
// either raw data or sub-chunks, never both.
//
// ISave: BeginChunk/EndChunk nest; Write and the string writers append data to
// the innermost chunk. ILoad: OpenChunk enters the next chunk of the current
// level (IO_END when there is none), Read takes data from the innermost chunk,
// CloseChunk skips whatever of it was not read. A loader never trusts a
// length: a chunk that claims more than its parent holds, a length shorter
// than its header, a short read or a damaged string ends the load with
// IO_ERROR, and every later call answers IO_ERROR too.
#pragma once
#include "maxheap.h"
#include "strclass.h"
#include "win_types.h"

enum IOResult { IO_OK = 0, IO_END = 1, IO_ERROR = 2 };

// The kind of the innermost open chunk.
enum ChunkType { NEW_CHUNK = 0, CONTAINER_CHUNK = 1, DATA_CHUNK = 2 };

// Ran once after a load has been read and its references patched. A callback
// allocated on the heap deletes itself in proc if it wants to.
class PostLoadCallback : public MaxHeapOperators {
public:
    virtual ~PostLoadCallback() = default;
    virtual void proc(class ILoad* iload) = 0;
    // Lower numbers run first; 5 is the host's default.
    virtual int Priority() { return 5; }
};

class ISave : public MaxHeapOperators {
public:
    virtual ~ISave() = default;
    // The file-format version being written.
    virtual int Version() { return 0; }
    virtual ULONG SavingVersion() { return 0; }
    virtual void BeginChunk(USHORT id) = 0;
    virtual void EndChunk() = 0;
    virtual int CurChunkDepth() = 0;
    // Appends nbytes to the innermost chunk; *nwrit gets what was written.
    virtual IOResult Write(const void* buf, ULONG nbytes, ULONG* nwrit) = 0;
    // Writes a wide string with its terminator as 16-bit code units.
    virtual IOResult WriteWString(const wchar_t* str) = 0;
    virtual IOResult WriteWString(const char* str) = 0;
    // Writes a narrow string with its terminator.
    virtual IOResult WriteCString(const char* str) = 0;
    virtual IOResult WriteCString(const wchar_t* str) = 0;
    // The scene-wide ID of a saved reference target, -1 for none or unknown.
    virtual int GetRefID(void* ptr) = 0;
};

class ILoad : public MaxHeapOperators {
public:
    virtual ~ILoad() = default;
    virtual IOResult OpenChunk() = 0;
    // ID, kind, data length (without the header) and depth of the innermost
    // open chunk; 0 / NEW_CHUNK when none is open.
    virtual USHORT CurChunkID() = 0;
    virtual ChunkType CurChunkType() = 0;
    virtual ULONG CurChunkLength() = 0;
    virtual int CurChunkDepth() = 0;
    virtual IOResult CloseChunk() = 0;
    // The ID of the next chunk at the current level, 0 if there is none.
    virtual USHORT PeekNextChunkID() = 0;
    // Reads exactly nbytes from the innermost data chunk. Asking for more
    // than is left reads nothing (the buffer is untouched), sets *nread to 0
    // and fails the load.
    virtual IOResult Read(void* buf, ULONG nbytes, ULONG* nread) = 0;
    // Reads the rest of the innermost chunk as a string written by
    // WriteWString / WriteCString. The MCHAR* and char* forms point into a
    // buffer of the loader that stays valid until the next string read.
    virtual IOResult ReadWStringChunk(MSTR& str) = 0;
    virtual IOResult ReadWStringChunk(wchar_t** buf) = 0;
    virtual IOResult ReadCStringChunk(char** buf) = 0;
    // Asks for *patchThis to receive the target saved with ID imaker once
    // the whole load has been read. An ID of -1 patches a null.
    virtual IOResult RecordBackpatch(int imaker, void** patchThis, DWORD flags = 0) = 0;
    // Registers a callback run after the backpatches (not owned).
    virtual void RegisterPostLoadCallback(PostLoadCallback* cb) = 0;
    // The file-format version being read.
    virtual int FileSaveVersion() { return 0; }
    // Marks the load as having met data it had to drop.
    virtual void SetObsolete() {}
};
