#pragma once

#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/RadioFrequency.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/** One station of a frequency list file ("*.zpf"). */
struct FrequencyStation {
  /** never empty */
  std::string name;
  /** always a valid channel */
  RadioFrequency frequency;
  /** may be empty */
  std::string comment;

  bool operator==(const FrequencyStation &) const noexcept = default;
};

/** Files this big or bigger are refused. */
constexpr std::size_t MAX_FREQUENCY_LIST_SIZE = 262145;

/**
 * The stations of a list in either form: JSON (the text begins with "["
 * or "{") or lines "name: frequency comment".  Lines and elements that
 * give no valid station are skipped; a JSON syntax error is logged and
 * gives an empty list.
 */
std::vector<FrequencyStation>
ParseFrequencyList(std::string_view text);

/**
 * The stations of the file @p path; an empty list when there is no
 * path, no such file, or the file cannot be read or is too big (both
 * logged, and told in @p error when given: "NAME is too large (SIZE
 * bytes; the limit is 256 KiB)" for a file over the limit).
 */
std::vector<FrequencyStation>
LoadFrequencyList(Path path, std::string *error = nullptr) noexcept;
