// The unusable-pointer screen applied to node, object and shape pointers
// before use.
#pragma once

// True for null, for the fill pattern 0xCCCCCCCCCCCCCCCC and for any pointer
// whose low 32 bits are 0xCCCCCCCC.
bool IsInvalidPtr(const void* p);
