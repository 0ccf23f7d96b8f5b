#pragma once

#include <memory>

/** An owned C string; null means that there is no string. */
using OwnedCString = std::unique_ptr<char[]>;

/** A copy of @p s in an array of strlen(s) + 1 bytes; null stays null. */
OwnedCString
DuplicateString(const char *s);

/**
 * Replaces the string in @p holder with a copy of @p s (or null).  The copy
 * is made before the old array is released, so @p s may point into it.
 */
void
ReplaceOwnedString(OwnedCString &holder, const char *s);
