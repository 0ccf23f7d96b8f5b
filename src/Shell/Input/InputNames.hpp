#pragma once

#include "InputConfig.hpp"

#include <string_view>

namespace InputEvents {

constexpr unsigned N_GCE_NAMES = 28;
/* "COUNT" is the last name and stays bindable */
constexpr unsigned N_NE_NAMES = 131;

/** The glide-computer event's name; null out of range. */
[[gnu::const]] const char *GetGCEName(unsigned index) noexcept;

/** The NMEA event's name; null out of range. */
[[gnu::pure]] const char *GetNEName(unsigned index) noexcept;

/** 0..27 or -1. */
[[gnu::pure]] int FindGCE(std::string_view name) noexcept;

/** 0..130 or -1. */
[[gnu::pure]] int FindNE(std::string_view name) noexcept;

/** The key code of a key name, or 0 when invalid. */
[[gnu::pure]] unsigned ParseKeyName(std::string_view name) noexcept;

/** The handler named @p name exactly, or null. */
[[gnu::pure]] Handler FindEventHandler(std::string_view name) noexcept;

/** The name of a handler of the table, or null. */
[[gnu::pure]] const char *GetEventHandlerName(Handler handler) noexcept;

/** The name of the table's entry @p index, or null past its end. */
[[gnu::pure]] const char *GetEventTableName(unsigned index) noexcept;

constexpr unsigned N_EVENT_HANDLERS = 96;

} // namespace InputEvents
