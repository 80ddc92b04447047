// The libFuzzer entry of one target; QN_FUZZ_TARGET names it (set per
// executable by the build).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return QN_FUZZ_TARGET(data, size); }
