#pragma once

#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Foundation/Time/RoughTime.hpp"
#include "Foundation/Util/Hook.hpp"

#include <cstdint>
#include <optional>

class ProfileMap;
struct ComputerSettings;
struct AirspaceWarningConfig;
struct NotamSettings;
struct TaskBehaviour;
struct UISettings;
struct MapSettings;
struct AirspaceRendererSettings;
struct PageLayout;
struct PageSettings;
struct UnitSetting;

/*
 * The loaders of the settings records: each reads its keys from a profile
 * map into a record that already holds its defaults.  A key that is
 * absent or does not parse leaves the value, except a text key, whose
 * absence empties the text.
 */
namespace Profile {

/**
 * "UTCOffsetSigned" (seconds), or the old "UTCOffset", into @p offset
 * (minutes).  Returns whether an offset was found.
 */
bool
LoadUTCOffset(const ProfileMap &map, RoughTimeDelta &offset) noexcept;

void
LoadAirspaceWarningConfig(const ProfileMap &map,
                          AirspaceWarningConfig &config) noexcept;

void
LoadNotamSettings(const ProfileMap &map, NotamSettings &settings) noexcept;

void
LoadTaskBehaviour(const ProfileMap &map, TaskBehaviour &settings) noexcept;

/**
 * Every computer settings key.  Account passwords still held in plain
 * text are moved into the credential store on the way, so the map may
 * change (and is then marked modified).
 */
void
LoadComputerSettings(ProfileMap &map, ComputerSettings &settings) noexcept;

/** The unit keys, starting from the preset of the user's language. */
void
LoadUnits(const ProfileMap &map, UnitSetting &units) noexcept;

void
LoadAirspaceRendererSettings(const ProfileMap &map,
                             AirspaceRendererSettings &settings) noexcept;

void
LoadMapSettings(const ProfileMap &map, MapSettings &settings) noexcept;

void
LoadInfoBoxSettings(const ProfileMap &map, InfoBoxSettings &settings) noexcept;

/**
 * Writes InfoBox set @p index (0..7): its name (sets 3 and up), its
 * geometry, its 24 types and its fixed texts.  An empty text is written
 * only over a key that exists.
 */
void
SaveInfoBoxPanel(ProfileMap &map, const InfoBoxSettings::Panel &panel,
                 unsigned index);

/**
 * Reads page @p index into @p page.  Returns false (and leaves the page
 * as it was) when the profile holds no usable page there.
 */
bool
LoadPage(const ProfileMap &map, unsigned index, PageLayout &page) noexcept;

/** The eight pages, the pages in use moved to the front, then
    "PagesDistinctZoom". */
void
LoadPages(const ProfileMap &map, PageSettings &settings) noexcept;

/** Writes page @p index. */
void
SavePage(ProfileMap &map, unsigned index, const PageLayout &page);

/** Every UI settings key, with the units, the map, the InfoBoxes and the
    pages. */
void
LoadUISettings(const ProfileMap &map, UISettings &settings) noexcept;

} // namespace Profile

/**
 * The InfoBox content type that a stored number stands for (an old type
 * replaced by its successor), or nothing when no such type exists.
 *
 * Default: the numbers 0..138 stand for themselves.  The InfoBox
 * subsystem installs its own table (InfoBoxFactory::
 * InstallProfileTypeResolver(), which also accepts the extended slots).
 */
inline Hook<std::optional<unsigned>(unsigned)> resolve_infobox_type{
  [](unsigned type) -> std::optional<unsigned> {
    if (type < 139)
      return type;
    return std::nullopt;
  }};

/**
 * Loads the configuration of the ten device slots from the profile, the
 * first step of LoadAllSettings().
 *
 * Default: nothing (no device layer).  The device layer installs its
 * loader at start-up.
 */
inline Hook<void(const ProfileMap &)> load_device_config{
  [](const ProfileMap &) {}};

/**
 * All settings from the profile, in this order: the device slots'
 * configuration, the computer settings, the UI settings.  Runs after a
 * profile was loaded (at start-up and after the "ProfileLoad" event).
 */
void
LoadAllSettings(ProfileMap &map, ComputerSettings &computer,
                UISettings &ui) noexcept;
