#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

/**
 * Returns the characters allowed after the given text, or null for
 * "any".
 */
using AllowedCharactersFunction = std::function<const char *(const char *)>;

/**
 * The edit line of a text entry: one object per open dialog, so that an
 * entry opened from within another never shares its text.
 */
class TextEntryState {
public:
  static constexpr std::size_t MAX_SIZE = 256;

private:
  /** buffer size including the terminator, 1..256 */
  std::size_t max_width;
  std::string text;
  AllowedCharactersFunction allowed;

public:
  /** @p size: the caller's buffer size, 0 meaning 256. */
  TextEntryState(std::size_t size, AllowedCharactersFunction _allowed = {});

  const std::string &GetText() const noexcept { return text; }
  std::size_t GetMaxWidth() const noexcept { return max_width; }
  bool HasAllowedFunction() const noexcept { return bool(allowed); }

  /** Cut to max_width − 1 bytes at a whole character. */
  void SetText(std::string_view value);

  /** The allowed set for the current text (null: any). */
  const char *GetAllowed() const;

  /** Appends one byte; false when the buffer is full. */
  bool Insert(char ch);

  /** Removes the whole last character (never leaves a cut one). */
  void Backspace() noexcept;

  void Clear() noexcept { text.clear(); }

  /**
   * What may be typed for @p ch under the allowed-characters function:
   * @p ch itself, its upper-case form, or 0 for none.
   */
  char Filter(char ch) const;

  /** Filter() then Insert(); true unless the insert was refused. */
  bool InsertFiltered(char ch);

  /**
   * Inserts the clipboard text byte by byte, skipping control bytes and
   * bytes of 128 and above, each filtered; stops at the first refused
   * insert.
   */
  void Paste(std::string_view clipboard);

  /** The text cut to @p size − 1 bytes at a whole character. */
  static std::string CutToSize(std::string_view text, std::size_t size);
};

/**
 * The knob entry's text: each character is stepped through a fixed
 * alphabet.
 */
class KnobTextEntryState {
public:
  static constexpr std::string_view CHARSET =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890.-";
  static constexpr std::size_t MAX_WIDTH = 40;

private:
  std::size_t max_width;
  std::string text;
  std::size_t cursor = 0;
  unsigned charset_index = 0;

public:
  /** @p size: the caller's buffer size, 0 meaning 40. */
  KnobTextEntryState(std::string_view initial, std::size_t size);

  const std::string &GetText() const noexcept { return text; }
  std::size_t GetCursor() const noexcept { return cursor; }

  /** Byte length of the character under the cursor (0 at the end). */
  std::size_t GetCursorLength() const noexcept;

  void IncrementCharacter() noexcept { Step(1); }
  void DecrementCharacter() noexcept { Step(CHARSET.size() - 1); }
  void MoveCursorLeft() noexcept;
  void MoveCursorRight() noexcept;

  /** The text with trailing blanks removed, cut to the size. */
  std::string GetResult() const;

private:
  void UpdateCursor() noexcept;
  void Step(unsigned delta) noexcept;
  std::size_t CharacterLength(std::size_t at) const noexcept;
};
