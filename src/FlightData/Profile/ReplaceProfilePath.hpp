#pragma once

#include "ProfileFileChanges.hpp"
#include "Foundation/OS/Path.hpp"

#include <span>

class ProfileMap;

/**
 * After a data file moved from @p old_path to @p new_path: every value of
 * the single-path keys ("MapFile", "FlarmFile", "RaspFile",
 * "ChecklistFile", "InputFile", "PlanePath") and every entry of the path
 * lists ("WPFileList", "WatchedWPFileList", "AirfieldFileList",
 * "AirspaceFileList", "InputFileList") that names the old path is made to
 * name the new one (inside the data directory with the local-path
 * prefix).  Returns whether anything changed; the kinds of file that
 * changed are set in @p changes.
 */
bool
ReplaceProfilePath(ProfileMap &map, Path old_path, Path new_path,
                   ProfileFileChanges *changes = nullptr);

/** One data file that has been moved. */
struct ProfilePathMove {
  Path from, to;
};

namespace Profile {

/**
 * Rewrites every profile file ("*.prf" below every data path) for these
 * moves; a profile that cannot be updated is logged and skipped.  The
 * loaded profile follows them too, and when the current profile file
 * itself moved, its new path becomes current.
 */
void
UpdateMigratedProfiles(std::span<const ProfilePathMove> moves) noexcept;

} // namespace Profile
