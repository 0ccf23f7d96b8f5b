#include "Version.hpp"

#ifndef ZEPLOR_GIT_REVISION
#define ZEPLOR_GIT_REVISION "unknown"
#endif

#define ZEPLOR_VERSION_NUMBER "1.0"

const char *const zeplor_version = ZEPLOR_VERSION_NUMBER;
const char *const zeplor_full_version =
  "Zeplor v" ZEPLOR_VERSION_NUMBER "~git#" ZEPLOR_GIT_REVISION;
