// The stand-in's chunk streams: an ISave that writes into memory (and from
// there to a file) and an ILoad that reads a byte buffer (or a whole file).
// The format is the one of ioapi.h; a reader checks every header against its
// parent and never reads past the end of the buffer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "ioapi.h"

class ChunkWriter : public ISave {
public:
    ChunkWriter();
    ~ChunkWriter() override;

    void BeginChunk(USHORT id) override;
    void EndChunk() override;
    int CurChunkDepth() override;
    IOResult Write(const void* buf, ULONG nbytes, ULONG* nwrit) override;
    IOResult WriteWString(const wchar_t* str) override;
    IOResult WriteWString(const char* str) override;
    IOResult WriteCString(const char* str) override;
    IOResult WriteCString(const wchar_t* str) override;
    int GetRefID(void* ptr) override;

    // How reference targets are numbered; without one every target is -1.
    void SetRefIDResolver(std::function<int(void*)> fn) { refIDs_ = std::move(fn); }

    // Fault injection: after n more successful writes, every Write fails
    // (writes nothing and answers IO_ERROR). -1 switches it off.
    void FailWritesAfter(int n) { failAfter_ = n; }

    // True when every chunk was closed and nothing went wrong (a failed
    // write, a write beside sub-chunks, an EndChunk without a chunk, a chunk
    // larger than the format holds).
    bool Ok() const { return !failed_ && open_.empty(); }
    const std::string& Error() const { return error_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // Writes the bytes to a file; FALSE if the stream is not Ok or the file
    // cannot be written completely.
    BOOL SaveToFile(const wchar_t* path) const;

private:
    struct Open { size_t headerAt; bool hasData; bool hasChunks; };
    void Fail(const char* why);

    std::vector<uint8_t> bytes_;
    std::vector<Open> open_;
    std::function<int(void*)> refIDs_;
    int failAfter_ = -1;
    bool failed_ = false;
    std::string error_;
};

class ChunkReader : public ILoad {
public:
    explicit ChunkReader(std::vector<uint8_t> bytes);
    ChunkReader(const void* data, size_t size);
    ~ChunkReader() override;
    // Reads a whole file; a missing or unreadable file gives a reader that
    // has already failed.
    static ChunkReader FromFile(const wchar_t* path);
    ChunkReader(ChunkReader&&) noexcept;

    IOResult OpenChunk() override;
    USHORT CurChunkID() override;
    ChunkType CurChunkType() override;
    ULONG CurChunkLength() override;
    int CurChunkDepth() override;
    IOResult CloseChunk() override;
    USHORT PeekNextChunkID() override;
    IOResult Read(void* buf, ULONG nbytes, ULONG* nread) override;
    IOResult ReadWStringChunk(MSTR& str) override;
    IOResult ReadWStringChunk(wchar_t** buf) override;
    IOResult ReadCStringChunk(char** buf) override;
    IOResult RecordBackpatch(int imaker, void** patchThis, DWORD flags = 0) override;
    void RegisterPostLoadCallback(PostLoadCallback* cb) override;

    // How saved reference IDs become targets; without one every ID patches
    // a null.
    void SetRefResolver(std::function<void*(int)> fn) { resolve_ = std::move(fn); }

    // Patches the recorded pointers, then runs the post-load callbacks in
    // priority order (registration order within a priority), once. Call it
    // only for a load that succeeded: after a failure the objects that
    // recorded patches may already be gone.
    void FinishLoad();

    // Fault injection: the nth next Read / CloseChunk (1 = the next one)
    // fails as a damaged stream would. 0 switches it off.
    void FailReadAt(int n) { failReadAt_ = n; }
    void FailCloseAt(int n) { failCloseAt_ = n; }

    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    // True when the reader is at the end of the stream with no chunk open.
    bool AtEnd() const { return open_.empty() && pos_ == bytes_.size(); }

private:
    struct Open { USHORT id; bool container; size_t dataAt; size_t end; };
    IOResult Fail(const char* why);
    size_t LevelEnd() const;
    bool ReadRest(std::vector<uint8_t>& out);

    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
    std::vector<Open> open_;
    struct Patch { int id; void** where; };
    std::vector<Patch> patches_;
    std::vector<PostLoadCallback*> callbacks_;
    std::function<void*(int)> resolve_;
    std::wstring wbuf_;
    std::string cbuf_;
    int failReadAt_ = 0;
    int failCloseAt_ = 0;
    bool failed_ = false;
    bool finished_ = false;
    std::string error_;
};
