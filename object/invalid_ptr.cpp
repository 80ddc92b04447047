/*
 * Judges a pointer by its numeric value alone and never reads the memory behind it.
 */
#include <cstdint>

#include "object/invalid_ptr.h"

bool IsInvalidPtr(const void* p) {
    const std::uintptr_t v = reinterpret_cast<std::uintptr_t>(p);
    if (v == 0) return true;
    if ((std::uint64_t)v == 0xCCCCCCCCCCCCCCCCull) return true;
    return ((std::uint64_t)v & 0xFFFFFFFFull) == 0xCCCCCCCCull;
}
