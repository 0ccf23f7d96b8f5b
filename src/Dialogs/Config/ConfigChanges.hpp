#pragma once

#include "Foundation/Util/Hook.hpp"

#include <cstdint>
#include <memory>
#include <string_view>

struct UISettings;
struct ProfileFileChanges;
class Widget;

/**
 * What the settings pages changed beyond their own values: raised by
 * their Save(), cleared together before a dialog opens, read when it
 * has closed.
 */
struct ConfigChanges {
  bool restart_required = false;
  bool repositories = false;
  bool language = false;
  bool input_events = false;
  bool checklist = false;
  bool rasp = false;
  bool flarm_db = false;
  bool waypoints = false;
  bool airfield_details = false;
  bool airspace = false;
  bool map_file = false;
};

/** The process-wide flags (UI thread). */
ConfigChanges &
GetConfigChanges() noexcept;

/** Clears every flag before a dialog opens. */
void
ResetChangeFlags() noexcept;

/** Raises the flags of the files an import changed (never lowers). */
void
RaiseFileChangeFlags(const ProfileFileChanges &files) noexcept;

/** What the looks need after a dialog. */
enum class LookRebuild : std::uint8_t {
  NONE,
  LOOK,
  /** the looks, then the whole layout */
  LOOK_AND_LAYOUT,
};

/** Compares the settings copy taken before a dialog with the current
    ones. */
[[gnu::pure]] LookRebuild
CheckLookRebuild(const UISettings &before, const UISettings &after) noexcept;

/**
 * Reloads and pushes what the flags and the UI settings (compared with
 * @p before) say changed, with the calculation thread and the map
 * suspended.  Nothing while the program starts or shuts down.
 */
void
ApplyConfigurationChanges(const UISettings &before);

/** A page factory of the page tables. */
using PageFactory = std::unique_ptr<Widget> (*)();

/**
 * Shows one page as a dialog of its own with a "Close" button, saves
 * the profile when the page changed something and applies the changes
 * (also when the dialog throws).  Never asks about restarting.
 */
void
ShowConfigPanelDialog(std::string_view caption, PageFactory factory);

/**
 * Opens the RASP store again over the configured file and gives the map
 * its overlay.  Installed by InstallDialogs(); default: nothing.
 */
inline Hook<void()> reload_rasp{[] {}};

/**
 * Downloads the index of every user repository again; failures are
 * shown by it.  Default: nothing.  Installed by InstallDialogs():
 * UpdateRepository() without the main index.
 */
inline Hook<void()> update_user_repositories{[] {}};
