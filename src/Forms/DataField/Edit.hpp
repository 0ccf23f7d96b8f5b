#pragma once

class DataField;
class DataFieldFloat;

/**
 * Opens the editor of the field's type (DataFieldEditors); true when
 * the value may have changed.
 */
bool
EditDataFieldByType(const char *caption, DataField &df,
                    const char *help_text);

/** A float of whole numbers (heights) in the unsigned numeric entry. */
bool
EditFloatAsWholeNumber(const char *caption, DataFieldFloat &df);

/** Decimal digits of @p n (at least 1). */
[[gnu::const]] unsigned
CountDecimalDigits(unsigned long long n) noexcept;
