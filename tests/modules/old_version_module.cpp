// A module built for another release of the host.
#define QN_TEST_VERSION 0x60004000UL
#define QN_TEST_ATTACH TRUE
#define QN_TEST_INIT 1
#include "refusing_module.h"
