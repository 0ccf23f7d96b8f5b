#pragma once

#include "Widget.hpp"

#include <string>

struct DialogLook;
class LargeTextWindow;

/** A plain text of a caller's in a scrolling LargeTextWindow. */
class LargeTextWidget : public WindowWidget {
protected:
  const DialogLook &look;
  /** the caller's; may be null */
  const char *text;

public:
  LargeTextWidget(const DialogLook &_look, const char *_text = nullptr) noexcept
    :look(_look), text(_text) {}

  [[gnu::pure]] LargeTextWindow &GetTextWindow() const noexcept;

  /** Null empties the text. */
  void SetText(const char *text);

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  bool SetFocus() noexcept override;
};

/**
 * A LargeTextWidget with its own copy of the text, which asks for the
 * height the text needs.
 */
class ScrollableLargeTextWidget : public LargeTextWidget {
  std::string value;

public:
  ScrollableLargeTextWidget(const DialogLook &_look, const char *_text)
    :LargeTextWidget(_look), value(_text != nullptr ? _text : "") {}

  /** Null empties the text; shown at once when prepared. */
  void SetText(const char *text);

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};

/**
 * The lines a text counts for ScrollableLargeTextWidget: one, and one
 * more at every line feed and after every 28th character of a line.
 */
[[gnu::pure]] unsigned
CountLargeTextLines(std::string_view text) noexcept;
