// A module whose initialisation fails.
#define QN_TEST_VERSION MAXPLUGINAPI_VERSION
#define QN_TEST_ATTACH TRUE
#define QN_TEST_INIT 0
#include "refusing_module.h"
