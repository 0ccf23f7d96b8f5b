#pragma once

#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Time/BrokenDate.hpp"
#include "Foundation/Util/Hook.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>

class DataField;

/*
 * The editors that EditDataFieldByType() opens.  The pickers and entry
 * dialogs install themselves here; until one is installed its default
 * shows nothing and answers false (not edited).  Each returns true when
 * the user confirmed, with the result in its reference argument.
 */
namespace DataFieldEditors {

/** The combo picker over the field's choice list; it sets the field. */
inline Hook<bool(const char *caption, DataField &df, const char *help_text)>
  combo_picker{[](const char *, DataField &, const char *) { return false; }};

/** The file picker of a file field; @p give_up_if_empty: show nothing
    when the list is empty and no download is offered. */
inline Hook<bool(const char *caption, DataField &df, const char *help_text,
                 bool give_up_if_empty)>
  file_picker{[](const char *, DataField &, const char *, bool) {
    return false;
  }};

inline Hook<bool(const char *caption, DataField &df, const char *help_text)>
  multi_file_picker{[](const char *, DataField &, const char *) {
    return false;
  }};

using AllowedCharacters = std::function<const char *(const char *)>;

/** The text entry dialog on a NUL-terminated buffer of @p size bytes. */
inline Hook<bool(const char *caption, char *buffer, std::size_t size,
                 const AllowedCharacters &allowed)>
  text_entry{[](const char *, char *, std::size_t,
                const AllowedCharacters &) { return false; }};

/** The numeric entry dialog: @p digits places, signed when @p sign. */
inline Hook<bool(const char *caption, int &value, unsigned digits, bool sign)>
  number_entry{[](const char *, int &, unsigned, bool) { return false; }};

/** The time entry dialog: minutes since midnight UTC (0xFFFF = none). */
inline Hook<bool(const char *caption, std::uint16_t &minutes,
                 int utc_offset_minutes, bool nullable)>
  time_entry{[](const char *, std::uint16_t &, int, bool) { return false; }};

inline Hook<bool(const char *caption, GeoPoint &value, CoordinateFormat format)>
  geo_point_entry{[](const char *, GeoPoint &, CoordinateFormat) {
    return false;
  }};

inline Hook<bool(const char *caption, BrokenDate &value, bool nullable)>
  date_entry{[](const char *, BrokenDate &, bool) { return false; }};

/** Shows a help text; the default is a plain message box. */
void
DefaultShowHelp(const char *caption, const char *text);

// Installed by InstallFormsHooks() (Forms/FormsInstall.cpp).
inline Hook<void(const char *caption, const char *text)>
  show_help{[](const char *caption, const char *text) {
    DefaultShowHelp(caption, text);
  }};

} // namespace DataFieldEditors
