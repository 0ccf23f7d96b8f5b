#include "Profile.hpp"
#include "ProfileFile.hpp"
#include "ProfilePassword.hpp"
#include "SystemSettings.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/format.h>

#include <cstring>
#include <string>

namespace {

/* the program state kept with the profile */
struct ProfileState {
  AllocatedPath current_path;

  /* the profile file chosen to start with next time */
  AllocatedPath startup_path;

  bool loaded = false;
  bool read_only = false;
};

ProfileState &
GetState() noexcept
{
  static ProfileState *const state = new ProfileState;
  return *state;
}

} // namespace

ProfileMap &
Profile::GetMap() noexcept
{
  /* created at first use, before any other static object can reach it,
     and never destroyed, so code running at exit may still read it */
  static ProfileMap *const map = new ProfileMap;
  return *map;
}

void
Profile::SetHomeLocation(int waypoint_id, const std::optional<GeoPoint> &location)
{
  SetInteger("HomeWaypoint", waypoint_id);
  if (location)
    SetGeoPoint("HomeLocation", *location);
  SetInteger("TeamcodeRefWaypoint", waypoint_id);
}

void
Profile::Clear() noexcept
{
  GetMap().Clear();
  GetState().loaded = false;
}

void
Profile::Reset() noexcept
{
  Clear();
  GetState() = ProfileState{};
}

void
Profile::Load(Path path) noexcept
{
  try {
    const unsigned ignored = LoadFile(GetMap(), path);
    LogFormat("Loaded profile from {}", path);
    if (ignored > 0) {
      /* the next save drops them from the profile: said once, since
         that save leaves none */
      const std::string problem = fmt::format(
        fmt::runtime(TranslateText("{} lines could not be read; the next save keeps them in {}.bak")),
        ignored, path.GetBase().ToStringView());
      AddFileErrorMessage(path.GetBase().ToStringView(), problem);
    }
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to load profile");
  }
}

void
Profile::LoadCurrent() noexcept
{
  LogString("Loading profiles");

  ProfileState &state = GetState();
  if (!state.current_path.IsNull())
    Load(state.current_path);

  state.loaded = true;
  GetMap().SetModified(false);

  /* the next save stores no plain-text password */
  UpgradeStoredPassword(GetMap());
}

void
Profile::SaveAs(Path path)
{
  LogFormat("Saving profile to {}", path);
  SaveFile(GetMap(), path);
}

void
Profile::Save() noexcept
{
  ProfileState &state = GetState();

  if (!state.loaded) {
    if (!state.current_path.IsNull())
      LogString("Skipping profile save: profile was never loaded");
    return;
  }

  if (!GetMap().IsModified() || state.read_only)
    return;

  LogString("Saving profiles");

  try {
    if (state.current_path.IsNull())
      SetFiles(nullptr);

    SaveAs(state.current_path);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to save profile");
  }

  if (!state.startup_path.IsNull() && !(state.startup_path == state.current_path) &&
      !File::Touch(state.startup_path))
    LogFormat("Failed to touch {}", state.startup_path);
}

void
Profile::SetReadOnly() noexcept
{
  LogString("Profile: read-only from now on, restart to reload");
  GetState().read_only = true;
}

bool
Profile::IsReadOnly() noexcept
{
  return GetState().read_only;
}

bool
Profile::IsLoaded() noexcept
{
  return GetState().loaded;
}

void
Profile::SetFiles(const char *name_or_path)
{
  ProfileState &state = GetState();

  if (state.loaded)
    GetMap().SetModified(true);

  if (name_or_path == nullptr) {
    state.current_path = GetLocalFilePath(FileType::PROFILE, "default.prf");
  } else if (std::strpbrk(name_or_path, "/\\") != nullptr) {
    state.current_path = AllocatedPath::FromUTF8(name_or_path);
  } else {
    std::string name{name_or_path};
    if (name.find('.') == name.npos)
      name += ".prf";
    state.current_path = GetLocalFilePath(FileType::PROFILE, name.c_str());
  }
}

bool
Profile::SwitchFile(Path path) noexcept
try {
  if (!File::IsRegular(path))
    return false;

  /* a copy: the caller's path may be the current one */
  AllocatedPath copy{path};
  if (!ActivateStartupProfile(copy))
    return false;

  ProfileState &state = GetState();
  state.current_path = std::move(copy);
  state.loaded = false;
  return true;
} catch (...) {
  LogError(std::current_exception());
  return false;
}

Path
Profile::GetCurrentPath() noexcept
{
  return GetState().current_path;
}

bool
Profile::ActivateStartupProfile(Path path) noexcept
{
  Save();

  if (!File::Touch(path))
    return false;

  try {
    GetState().startup_path = AllocatedPath{path};
    GetSystemSettings().last_profile.assign(path.ToStringView());
  } catch (...) {
    LogError(std::current_exception());
  }

  SaveSystemSettings();
  return true;
}

bool
Profile::SelectAtStartup(Path path)
{
  try {
    if (!IsPasswordAccepted(CheckProfileFilePassword(path)))
      return false;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Password");
    return false;
  }

  /* a copy: the caller's path may be the current path that SetFiles()
     replaces */
  const AllocatedPath copy{path};
  SetFiles(copy.c_str());

  if (copy.RelativeTo(GetPrimaryDataPath()).IsNull()) {
    AllocatedPath directory = copy.GetParent();
    if (const Path base = directory.GetBase(); !base.IsNull() &&
        base.ToStringView() == "profiles")
      directory = directory.GetParent();

    SetPrimaryDataPath(directory);
    LogFormat("Startup dialog: primary data path is now {}", directory);
  }

  File::Touch(copy);
  GetSystemSettings().last_profile.assign(copy.ToStringView());
  SaveSystemSettings();
  return true;
}

bool
Profile::CreateEmptyFile(Path path) noexcept
{
  try {
    FileOutputStream file{path, FileOutputStream::Mode::CreateInPlace, 0600};
    file.Commit();
    return true;
  } catch (...) {
    return false;
  }
}

bool
Profile::LoadFromEvent(const char *path, ProfileFileChanges &changes) noexcept
{
  if (path == nullptr || *path == 0)
    return false;

  Load(path);
  UpgradeStoredPassword(GetMap());

  changes.map = true;
  changes.waypoints = true;
  changes.airfields = true;
  changes.airspace = true;
  return true;
}
