#pragma once

#include <string_view>

/**
 * Whether a translated text may stand in for its source where the source
 * is a printf format or a {} format: every argument the translation reads
 * (printf directives, in order or by position, "*" widths, and {} fields)
 * is one the source reads, with the same kind (signed, unsigned, floating,
 * character, string, pointer).  A translation that reads fewer arguments is
 * accepted; "%n" is never.  Texts that are no format pass as long as the
 * translation reads nothing the source does not.
 */
[[gnu::pure]] bool
IsSafeTranslatedFormat(std::string_view source,
                       std::string_view translation) noexcept;
