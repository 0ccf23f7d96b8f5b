#pragma once

#include "InputConfig.hpp"

#include <string>
#include <string_view>

class NLineReader;

/**
 * Applies one input event file to @p config.  @p name is the file's
 * name as given in the log when the event table runs full.
 */
void
ParseInputFile(InputConfig &config, NLineReader &reader,
               std::string_view name = {});

/** "\r", "\n" and "\\" decoded; at most 2045 bytes. */
std::string
DuplicateUnescaped(std::string_view text);

/** "columns:position" or "position" alone. */
MenuPlacement
ParsePlacement(std::string_view text) noexcept;
