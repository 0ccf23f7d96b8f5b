#pragma once

#include <span>
#include <string_view>

struct Country {
  /** two upper-case letters */
  const char *code;
  /** English, to be translated */
  const char *name;
};

/** The 250 rows, sorted by code. */
[[gnu::const]] std::span<const Country>
GetCountries() noexcept;

/** The row of a two-letter code (any letter case), or null. */
[[gnu::pure]] const Country *
FindCountry(std::string_view code) noexcept;
