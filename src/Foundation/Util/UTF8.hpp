#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/*
 * UTF-8 checks, cropping and conversions.  Five- and six-byte sequences are
 * accepted by the checks; overlong forms and surrogates are not rejected
 * there (only the UTF-16 conversion rejects them).
 */

/**
 * Number of bytes of the sequence that starts with @p lead: 1 to 6, or 0
 * for a continuation byte, 0xFE and 0xFF.
 */
constexpr std::size_t
UTF8SequenceLength(unsigned char lead) noexcept
{
  if (lead < 0x80)
    return 1;
  if (lead < 0xC0)
    return 0;
  if (lead < 0xE0)
    return 2;
  if (lead < 0xF0)
    return 3;
  if (lead < 0xF8)
    return 4;
  if (lead < 0xFC)
    return 5;
  if (lead < 0xFE)
    return 6;
  return 0;
}

constexpr bool
IsUTF8Continuation(unsigned char ch) noexcept
{
  return (ch & 0xC0) == 0x80;
}

[[gnu::pure]] bool
ValidateUTF8(const char *s) noexcept;

/**
 * Length (1 to 6) of the sequence at the start of @p s, or 0 when it is
 * not a complete one: a continuation byte, 0xFE, 0xFF, or a lead byte
 * not followed by enough continuation bytes (the text's end counts as a
 * missing one).  Overlong forms and code points beyond U+10FFFF pass.
 */
[[gnu::pure]] std::size_t
CheckedUTF8SequenceLength(std::string_view s) noexcept;

/** The same on a NUL-terminated string. */
[[gnu::pure]] std::size_t
CheckedUTF8SequenceLength(const char *s) noexcept;

/**
 * The end of @p s that holds its last @p n characters.  Characters are
 * counted from the start and counting stops at the first invalid or cut
 * sequence, so a broken tail is kept as it is.
 */
[[gnu::pure]] std::string_view
UTF8LastCharacters(std::string_view s, std::size_t n) noexcept;

/**
 * Writes @p ch in the 31-bit form of UTF-8 (1 to 6 bytes) and returns the
 * end of what was written; 0x80000000 and above write nothing.  @p out
 * needs room for 6 bytes.
 */
char *
EncodeUTF8(char32_t ch, char *out) noexcept;

/**
 * Removes the last character of the NUL-terminated @p s in place (a
 * byte that ends no valid sequence is removed alone) and returns the new
 * length.
 */
std::size_t
RemoveLastUTF8Character(char *s, std::size_t length) noexcept;

/** Like ValidateUTF8(), but a sequence running past the end fails. */
[[gnu::pure]] bool
ValidateUTF8View(std::string_view s) noexcept;

/**
 * Removes an incomplete sequence at the end of the NUL-terminated string
 * (in place) and returns a pointer to the terminating NUL.
 */
char *
CropIncompleteUTF8(char *s) noexcept;

/**
 * Walks @p s character by character and returns the number of bytes of
 * the characters taken: it stops at the NUL, after @p max_chars
 * characters, or when the next character would exceed @p max_bytes.
 */
[[gnu::pure]] std::size_t
UTF8ByteLengthOfCharacters(const char *s, std::size_t max_chars,
                           std::size_t max_bytes) noexcept;

/**
 * Copies at most @p max_chars whole characters that fit into @p size - 1
 * bytes, writes a NUL and returns its position.  @p size must be at
 * least 1.
 */
char *
CopyTruncateCharacters(char *dest, std::size_t size, const char *src,
                       std::size_t max_chars) noexcept;

/**
 * Converts to UTF-16 for interfaces that need it.  Null, empty or invalid
 * input (including code points beyond U+10FFFF, surrogates and overlong
 * forms) gives an empty string.
 */
std::u16string
UTF8ToWide(const char *s) noexcept;

std::u16string
ConvertUTF8ToWide(std::string_view s) noexcept;

/**
 * Copies the NUL-terminated @p src including its NUL, dropping every byte
 * of 0x80 and above.  @p dest must have room for the whole source.
 */
void
CopyASCIIString(char *dest, const char *src) noexcept;

/**
 * Copies the bytes below 0x80 of @p src until it ends or @p dest is full;
 * writes no NUL and returns the end of what was written.
 */
char *
CopyASCII(char *dest, std::size_t dest_size, std::string_view src) noexcept;
