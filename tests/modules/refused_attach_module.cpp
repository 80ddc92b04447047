// A module whose library entry refuses the attach.
#define QN_TEST_VERSION MAXPLUGINAPI_VERSION
#define QN_TEST_ATTACH FALSE
#define QN_TEST_INIT 1
#include "refusing_module.h"
