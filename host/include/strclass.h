// Wide strings of the host: MSTR/WStr/TSTR. A null pointer is an empty string.
#pragma once
#include <cstdarg>
#include <cwchar>
#include <string>
#include "maxheap.h"
#include "win_types.h"

// Wraps a std::wstring so that callers can pass wide text as objects or raw pointers.
// Construction, assignment, appending and comparison accept a null pointer, and the conversion
// operator hands the text back as a pointer that holds only until the string changes or is
// destroyed. Indexes arrive as int and are cast to size_t.
typedef wchar_t MCHAR;
#ifndef _M
#define _M(x) L##x
#endif
#ifndef _T
#define _T(x) L##x
#endif

class WStr : public MaxHeapOperators {
    std::wstring s_;
public:
    WStr() = default;
    WStr(const wchar_t* s) : s_(s ? s : L"") {}
    WStr(const std::wstring& s) : s_(s) {}
    WStr(const WStr&) = default;
    WStr(WStr&&) noexcept = default;
    WStr& operator=(const WStr&) = default;
    WStr& operator=(WStr&&) noexcept = default;
    WStr& operator=(const wchar_t* s) { s_ = s ? s : L""; return *this; }

    const wchar_t* data() const { return s_.c_str(); }
    const wchar_t* ToMCHAR() const { return s_.c_str(); }
    operator const wchar_t*() const { return s_.c_str(); }
    int Length() const { return (int)s_.size(); }
    int length() const { return (int)s_.size(); }
    bool isNull() const { return s_.empty(); }
    // Growing pads with null characters that Length() counts; a negative n empties the string.
    void Resize(int n) { s_.resize(n < 0 ? 0 : (size_t)n); }
    wchar_t& operator[](int i) { return s_[(size_t)i]; }
    wchar_t operator[](int i) const { return s_[(size_t)i]; }
    WStr& operator+=(const WStr& o) { s_ += o.s_; return *this; }
    WStr& operator+=(const wchar_t* o) { if (o) s_ += o; return *this; }
    WStr& Append(const WStr& o) { s_ += o.s_; return *this; }
    WStr operator+(const WStr& o) const { WStr r(*this); r += o; return r; }
    bool operator==(const WStr& o) const { return s_ == o.s_; }
    bool operator!=(const WStr& o) const { return s_ != o.s_; }
    bool operator==(const wchar_t* o) const { return s_ == (o ? o : L""); }
    bool operator<(const WStr& o) const { return s_ < o.s_; }
    int Compare(const WStr& o) const { return s_.compare(o.s_); }
    // A negative nchars casts to a huge count and so takes the rest: Substr(2, -1) of "abcd" is
    // "cd". A start past the end throws std::out_of_range.
    WStr Substr(int start, int nchars) const { return WStr(s_.substr((size_t)start, (size_t)nchars)); }
    int first(wchar_t c) const { auto p = s_.find(c); return p == std::wstring::npos ? -1 : (int)p; }
    const std::wstring& str() const { return s_; }
    std::wstring& str() { return s_; }

    // printf-style formatting into the string.
    void printf(const wchar_t* fmt, ...) {
        va_list ap;
        va_start(ap, fmt);
        wchar_t buf[4096];
        // Formatting into a local buffer first lets the arguments point into this string. Output
        // over 4095 characters gives a negative n, which leaves the string empty, not cut short.
        int n = vswprintf(buf, 4096, fmt, ap);
        va_end(ap);
        s_.assign(buf, n < 0 ? 0 : (size_t)n);
    }
};

typedef WStr MSTR;
typedef WStr TSTR;
