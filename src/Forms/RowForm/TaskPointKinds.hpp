#pragma once

#include <cstdint>

class WndProperty;

/** The number of task point kinds; bit i of a kinds mask is kind i. */
constexpr unsigned NUM_TASK_POINT_KINDS = 19;

/** The name of task point kind @p i (untranslated). */
[[gnu::const]] const char *
GetTaskPointKindName(unsigned i) noexcept;

/** The help text of task point kind @p i (untranslated). */
[[gnu::const]] const char *
GetTaskPointKindHelp(unsigned i) noexcept;

/**
 * Fills the row's choice field with the kinds set in @p mask (id = the
 * kind index, with item help) and selects @p current without notifying.
 */
void
FillTaskPointKinds(WndProperty &row, std::uint32_t mask, unsigned current);
