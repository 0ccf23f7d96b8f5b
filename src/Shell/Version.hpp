#pragma once

/** The version number of the build, e.g. "1.0". */
extern const char *const zeplor_version;

/** "Zeplor v1.0~git#abcdef0" */
extern const char *const zeplor_full_version;
