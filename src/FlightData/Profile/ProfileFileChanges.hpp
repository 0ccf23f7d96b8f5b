#pragma once

/** The kinds of data file whose profile settings changed; the settings
    dialogs reload those files. */
struct ProfileFileChanges {
  bool map = false;
  bool waypoints = false;
  bool airfields = false;
  bool airspace = false;
  bool flarm = false;
  bool rasp = false;
  bool checklist = false;
  bool input = false;

  constexpr bool operator==(const ProfileFileChanges &) const noexcept = default;
};
