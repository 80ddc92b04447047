// Memory and file chunk streams of the stand-in.
#include "chunkstream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A header is a 2-byte ID and a 4-byte length, low byte first. The length counts the header too,
// so an empty chunk has length 6.
constexpr size_t kHeader = 6;
// The top bit of the length field marks a chunk that holds sub-chunks, which leaves 31 bits for
// the length itself.
constexpr uint32_t kContainerBit = 0x80000000u;
constexpr uint32_t kLengthMask = 0x7fffffffu;

// Bytes are placed one by one, so the stream does not depend on the machine's byte order.
void PutU16(uint8_t* p, uint16_t v) { p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); }
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
uint16_t GetU16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
uint32_t GetU32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Wide strings travel as UTF-16 code units so that a file reads the same on
// every platform.
std::vector<uint16_t> ToUtf16(const wchar_t* s) {
    std::vector<uint16_t> out;
    for (; s && *s; ++s) {
        uint32_t c = (uint32_t)*s;
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // Splits a character above 0xFFFF into a surrogate pair: 0x1F600 leaves 0xF600, which
            // gives 0xD83D and 0xDE00.
            c -= 0x10000;
            out.push_back((uint16_t)(0xD800 + (c >> 10)));
            out.push_back((uint16_t)(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(c > 0x10FFFF ? (uint16_t)0xFFFD : (uint16_t)c);
        }
    }
    // The terminator is part of the output, so a null or empty string still yields one unit.
    out.push_back(0);
    return out;
}

std::wstring FromUtf16(const uint8_t* p, size_t units) {
    std::wstring out;
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = GetU16(p + 2 * i);
        if (c == 0) break;
        // Joins a surrogate pair back into one character: 0xD83D and 0xDE00 give 0x1F600. A half
        // without its partner becomes 0xFFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            uint32_t lo = GetU16(p + 2 * (i + 1));
            if (lo >= 0xDC00 && lo < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        out.push_back((wchar_t)c);
    }
    return out;
}

std::string NarrowPath(const wchar_t* path) {
    // UTF-8, as the file system expects.
    std::string out;
    for (; path && *path; ++path) {
        uint32_t c = (uint32_t)*path;
        if (c < 0x80) {
            out.push_back((char)c);
        } else if (c < 0x800) {
            out.push_back((char)(0xC0 | (c >> 6)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back((char)(0xE0 | (c >> 12)));
            out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        } else {
            out.push_back((char)(0xF0 | ((c >> 18) & 0x07)));
            out.push_back((char)(0x80 | ((c >> 12) & 0x3F)));
            out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------------ writer

ChunkWriter::ChunkWriter() = default;
ChunkWriter::~ChunkWriter() = default;

// Keeps the first message, since later failures often follow from it. The failed state is not
// cleared here.
void ChunkWriter::Fail(const char* why) {
    if (!failed_) error_ = why;
    failed_ = true;
}

// Writes the header with length 0 and remembers its offset for EndChunk to fill in. An offset
// stays valid when bytes_ reallocates, where a pointer would not.
void ChunkWriter::BeginChunk(USHORT id) {
    if (!open_.empty()) {
        Open& parent = open_.back();
        // A chunk holds either data or sub-chunks; Write enforces the other half of this rule. The
        // new chunk is opened even after the failure, so Begin and End calls stay paired.
        if (parent.hasData) Fail("a chunk was begun inside a chunk that holds data");
        parent.hasChunks = true;
    }
    open_.push_back({bytes_.size(), false, false});
    uint8_t h[kHeader];
    PutU16(h, id);
    PutU32(h + 2, 0);
    bytes_.insert(bytes_.end(), h, h + kHeader);
}

void ChunkWriter::EndChunk() {
    if (open_.empty()) {
        Fail("EndChunk without an open chunk");
        return;
    }
    Open o = open_.back();
    open_.pop_back();
    size_t len = bytes_.size() - o.headerAt;
    if (len > kLengthMask) {
        Fail("a chunk is larger than the format holds");
        // Cut to 31 bits so that the length cannot spill into the container bit.
        len = kLengthMask;
    }
    // A chunk with 4 data bytes gets length 10. A container holding just that chunk gets 16 with
    // the top bit set, 0x80000010.
    PutU32(bytes_.data() + o.headerAt + 2, (uint32_t)len | (o.hasChunks ? kContainerBit : 0u));
}

int ChunkWriter::CurChunkDepth() { return (int)open_.size(); }

IOResult ChunkWriter::Write(const void* buf, ULONG nbytes, ULONG* nwrit) {
    if (nwrit) *nwrit = 0;
    // failAfter_ is the number of writes still allowed: 0 fails this one, a positive count drops
    // with each accepted write, and a negative value sets no limit.
    if (failAfter_ == 0) {
        Fail("write failed");
        return IO_ERROR;
    }
    if (open_.empty() || open_.back().hasChunks) {
        Fail(open_.empty() ? "a write outside any chunk" : "a write beside sub-chunks");
        return IO_ERROR;
    }
    if (nbytes > 0 && !buf) {
        Fail("a write from a null buffer");
        return IO_ERROR;
    }
    if (failAfter_ > 0) --failAfter_;
    // Set even for a write of 0 bytes, so such a chunk can no longer take sub-chunks.
    open_.back().hasData = true;
    const uint8_t* p = static_cast<const uint8_t*>(buf);
    bytes_.insert(bytes_.end(), p, p + nbytes);
    if (nwrit) *nwrit = nbytes;
    return IO_OK;
}

// Written as UTF-16 with its terminator: "ab" takes 6 bytes.
IOResult ChunkWriter::WriteWString(const wchar_t* str) {
    std::vector<uint16_t> units = ToUtf16(str);
    std::vector<uint8_t> raw(units.size() * 2);
    for (size_t i = 0; i < units.size(); ++i) PutU16(raw.data() + 2 * i, units[i]);
    ULONG n;
    return Write(raw.data(), (ULONG)raw.size(), &n);
}

IOResult ChunkWriter::WriteWString(const char* str) {
    std::wstring w;
    // Going through unsigned char keeps bytes from 0x80 up positive, so 0xE9 becomes character
    // 0xE9.
    for (const char* p = str; p && *p; ++p) w.push_back((wchar_t)(unsigned char)*p);
    return WriteWString(w.c_str());
}

IOResult ChunkWriter::WriteCString(const char* str) {
    const char* s = str ? str : "";
    ULONG n;
    // The terminator is written too; a null string becomes a single zero byte.
    return Write(s, (ULONG)std::strlen(s) + 1, &n);
}

IOResult ChunkWriter::WriteCString(const wchar_t* str) {
    std::string s;
    // Characters from 0x100 up do not fit in one byte and become a question mark.
    for (const wchar_t* p = str; p && *p; ++p) s.push_back(*p < 0x100 ? (char)*p : '?');
    return WriteCString(s.c_str());
}

// Answers -1 for a null pointer or when no ID source is set. On loading, FinishLoad turns a
// negative ID back into null.
int ChunkWriter::GetRefID(void* ptr) {
    if (!ptr || !refIDs_) return -1;
    return refIDs_(ptr);
}

BOOL ChunkWriter::SaveToFile(const wchar_t* path) const {
    // Checked before the file is opened, because mode "wb" would empty an existing file.
    if (!Ok()) return FALSE;
    FILE* f = std::fopen(NarrowPath(path).c_str(), "wb");
    if (!f) return FALSE;
    size_t n = bytes_.empty() ? 0 : std::fwrite(bytes_.data(), 1, bytes_.size(), f);
    bool ok = n == bytes_.size();
    // Closing flushes the last buffered bytes, so its result counts as well. It comes first in the
    // expression so the file is closed even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    return ok ? TRUE : FALSE;
}

// ------------------------------------------------------------------ reader

ChunkReader::ChunkReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
ChunkReader::ChunkReader(const void* data, size_t size)
    : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + (data ? size : 0)) {}
ChunkReader::ChunkReader(ChunkReader&&) noexcept = default;
ChunkReader::~ChunkReader() = default;

// A failure travels inside the returned reader, whose first OpenChunk then answers IO_ERROR.
ChunkReader ChunkReader::FromFile(const wchar_t* path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(NarrowPath(path).c_str(), "rb");
    bool ok = f != nullptr;
    if (f) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        // fread answers 0 both at the end and on an error; ferror tells them apart.
        ok = !std::ferror(f);
        std::fclose(f);
    }
    ChunkReader r(std::move(bytes));
    if (!ok) r.Fail("the file cannot be read");
    return r;
}

IOResult ChunkReader::Fail(const char* why) {
    if (!failed_) error_ = why;
    failed_ = true;
    return IO_ERROR;
}

// The offset where the current level stops: the end of the innermost open chunk, or of the whole
// stream when none is open.
size_t ChunkReader::LevelEnd() const { return open_.empty() ? bytes_.size() : open_.back().end; }

// IO_END means this level has no more chunks and leaves the reader usable; IO_ERROR is final, as
// every later open, read or close fails too.
IOResult ChunkReader::OpenChunk() {
    if (failed_) return IO_ERROR;
    if (!open_.empty() && !open_.back().container) {
        // A data chunk has no sub-chunks to enter.
        return IO_END;
    }
    size_t end = LevelEnd();
    if (pos_ == end) return IO_END;
    if (end - pos_ < kHeader) return Fail("a chunk header is cut short");
    USHORT id = GetU16(bytes_.data() + pos_);
    uint32_t raw = GetU32(bytes_.data() + pos_ + 2);
    size_t len = raw & kLengthMask;
    // A smaller length would put the chunk's end before its data and make the lengths computed
    // from it wrap around.
    if (len < kHeader) return Fail("a chunk length is shorter than its header");
    // Keeps every chunk inside its parent, which the subtractions from LevelEnd rely on. Comparing
    // with end - pos_ also avoids an overflowing sum.
    if (len > end - pos_) return Fail("a chunk claims more than its parent holds");
    open_.push_back({id, (raw & kContainerBit) != 0, pos_ + kHeader, pos_ + len});
    pos_ += kHeader;
    return IO_OK;
}

USHORT ChunkReader::CurChunkID() { return open_.empty() ? 0 : open_.back().id; }

ChunkType ChunkReader::CurChunkType() {
    if (open_.empty()) return NEW_CHUNK;
    return open_.back().container ? CONTAINER_CHUNK : DATA_CHUNK;
}

// Counts the content without the 6-byte header, and does not shrink as data is read.
ULONG ChunkReader::CurChunkLength() {
    return open_.empty() ? 0 : (ULONG)(open_.back().end - open_.back().dataAt);
}

int ChunkReader::CurChunkDepth() { return (int)open_.size(); }

IOResult ChunkReader::CloseChunk() {
    if (failed_) return IO_ERROR;
    // failCloseAt_ counts down to a forced failure: 1 fails this close, 2 the next one, and 0 or
    // less none.
    if (failCloseAt_ > 0 && --failCloseAt_ == 0) return Fail("a chunk could not be closed");
    if (open_.empty()) return Fail("CloseChunk without an open chunk");
    // Jumps to the chunk's end, so a caller can skip unread data or unknown sub-chunks just by
    // closing.
    pos_ = open_.back().end;
    open_.pop_back();
    return IO_OK;
}

// Leaves the position alone. 0 stands for no next chunk, a data chunk or a failed reader, so a
// chunk whose ID is 0 looks the same.
USHORT ChunkReader::PeekNextChunkID() {
    if (failed_) return 0;
    if (!open_.empty() && !open_.back().container) return 0;
    size_t end = LevelEnd();
    if (end - pos_ < kHeader) return 0;
    return GetU16(bytes_.data() + pos_);
}

IOResult ChunkReader::Read(void* buf, ULONG nbytes, ULONG* nread) {
    if (nread) *nread = 0;
    if (failed_) return IO_ERROR;
    if (failReadAt_ > 0 && --failReadAt_ == 0) return Fail("a read failed");
    if (open_.empty() || open_.back().container) return Fail("a read outside a data chunk");
    size_t left = open_.back().end - pos_;
    // A read gets all its bytes or fails the whole reader; there are no partial reads.
    if (nbytes > left) return Fail("a read asks for more than its chunk holds");
    if (nbytes > 0) {
        if (!buf) return Fail("a read into a null buffer");
        std::memcpy(buf, bytes_.data() + pos_, nbytes);
    }
    pos_ += nbytes;
    if (nread) *nread = nbytes;
    return IO_OK;
}

// Takes what is left from the current position, so a string may follow fields already taken with
// Read.
bool ChunkReader::ReadRest(std::vector<uint8_t>& out) {
    out.clear();
    if (failed_) return false;
    if (open_.empty() || open_.back().container) {
        Fail("a string read outside a data chunk");
        return false;
    }
    size_t end = open_.back().end;
    out.assign(bytes_.begin() + (std::ptrdiff_t)pos_, bytes_.begin() + (std::ptrdiff_t)end);
    pos_ = end;
    return true;
}

IOResult ChunkReader::ReadWStringChunk(MSTR& str) {
    wchar_t* p = nullptr;
    IOResult r = ReadWStringChunk(&p);
    // The caller's string keeps its old value when the read fails.
    if (r == IO_OK) str = p;
    return r;
}

IOResult ChunkReader::ReadWStringChunk(wchar_t** buf) {
    if (buf) *buf = nullptr;
    std::vector<uint8_t> raw;
    if (!ReadRest(raw)) return IO_ERROR;
    if (raw.size() % 2 != 0) return Fail("a wide string has an odd number of bytes");
    wbuf_ = FromUtf16(raw.data(), raw.size() / 2);
    // Points into the reader's own buffer, which the next wide string read overwrites. Copy the
    // text to keep it.
    if (buf) *buf = wbuf_.data();
    return IO_OK;
}

IOResult ChunkReader::ReadCStringChunk(char** buf) {
    if (buf) *buf = nullptr;
    std::vector<uint8_t> raw;
    if (!ReadRest(raw)) return IO_ERROR;
    // Stops at the first zero byte, or takes every byte when there is none. cbuf_ is reused by the
    // next narrow string read.
    cbuf_.assign(raw.begin(), std::find(raw.begin(), raw.end(), (uint8_t)0));
    if (buf) *buf = cbuf_.data();
    return IO_OK;
}

// Stores the address of the caller's pointer, which must stay valid until FinishLoad writes to it.
IOResult ChunkReader::RecordBackpatch(int imaker, void** patchThis, DWORD) {
    if (!patchThis) return IO_ERROR;
    patches_.push_back({imaker, patchThis});
    return IO_OK;
}

void ChunkReader::RegisterPostLoadCallback(PostLoadCallback* cb) {
    // A callback registered twice is kept once, so it runs once.
    if (cb && std::find(callbacks_.begin(), callbacks_.end(), cb) == callbacks_.end()) callbacks_.push_back(cb);
}

void ChunkReader::FinishLoad() {
    if (finished_) return;
    // Set before any callback runs, so a callback that calls FinishLoad returns at once.
    finished_ = true;
    // Pointers are filled in before the callbacks run, so proc can already follow them. A negative
    // ID or a missing resolver gives null.
    for (const Patch& p : patches_) *p.where = (p.id >= 0 && resolve_) ? resolve_(p.id) : nullptr;
    patches_.clear();
    std::vector<PostLoadCallback*> cbs;
    // Working on a local list keeps the loop valid if a callback registers another one.
    cbs.swap(callbacks_);
    // Lower priorities run first; the stable sort keeps registration order among equals.
    std::stable_sort(cbs.begin(), cbs.end(),
                     [](PostLoadCallback* a, PostLoadCallback* b) { return a->Priority() < b->Priority(); });
    for (PostLoadCallback* cb : cbs) cb->proc(this);
}
