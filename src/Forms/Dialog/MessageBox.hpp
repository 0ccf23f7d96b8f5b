#pragma once

#include "Foundation/OS/LogFile.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

/* the classic message box types (the low 4 bits of the flags) and
   results; MB_OK, MB_YESNO, IDOK and IDYES come with the log */
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_RETRYCANCEL = 0x05;
constexpr unsigned MB_TYPEMASK = 0x0f;

/** The second or the third button gets the focus. */
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDNO = 7;

struct MessageBoxButton {
  /** an English caption, translated when shown */
  const char *caption;
  int result;
};

/** The buttons of a message box type, in display order (none for 6..15). */
[[gnu::const]] std::span<const MessageBoxButton>
GetMessageBoxButtons(unsigned flags) noexcept;

/**
 * The result of the button that gets the focus first: the one the
 * default-button flags name (second or third) when it exists, else 0
 * (no default: the first button).
 */
[[gnu::const]] int
GetMessageBoxDefaultResult(unsigned flags) noexcept;

/**
 * Shows @p text with the buttons of the type in @p flags and returns
 * the result of the button pressed; 3 when the type has no buttons, and
 * when a form is closed without a button.  Icons are not drawn.
 */
int
ShowMessageBox(const char *text, const char *caption, unsigned flags);

/**
 * Shows @p text with 1 to 4 buttons (otherwise 3 at once, nothing
 * shown); the button whose result is @p default_result gets the focus.
 */
int
ShowMessageBox(const char *text, const char *caption,
               std::span<const MessageBoxButton> buttons,
               int default_result = 0);

/** Where a message box and its parts go. */
struct MessageBoxGeometry {
  /** in the parent */
  PixelRect form;
  /** the message frame, in the client area */
  PixelRect text;
  /** in the client area */
  std::vector<PixelRect> buttons;
  unsigned rows;
};

/**
 * The message box layout in the parent rectangle @p parent:
 * @p min_widths are the buttons' minimum widths, @p title_height the
 * form's, @p text_height gives the wrapped text height for a frame
 * width.
 */
MessageBoxGeometry
CalculateMessageBoxLayout(const PixelRect &parent,
                          std::span<const unsigned> min_widths,
                          unsigned title_height,
                          const std::function<unsigned(unsigned)> &text_height);

/**
 * The button that an arrow key moves to from @p from: the usable one in
 * that direction whose centre is nearest (Left and Right only in the
 * same row; Up and Down go to the nearest row, and there to the
 * smallest horizontal offset); -1 when there is none.
 */
[[gnu::pure]] int
FindButtonInDirection(std::span<const PixelRect> buttons,
                      std::span<const bool> usable, unsigned from,
                      unsigned key_code) noexcept;
