#pragma once

#include "ArrangeLogic.hpp"
#include "InfoBoxes/InfoBoxLayout.hpp"
#include "Toolkit/Window/PaintWindow.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <array>
#include <optional>
#include <string>

struct DialogLook;

/**
 * A picture of a set in which the pilot swaps boxes by dragging, picks
 * a type with a long press (or Enter held, or Enter twice) and carries
 * boxes with the keyboard.  Opaque inside the set dialog, translucent
 * over the main window in the overlay.
 */
class InfoBoxArrangeWindow : public PaintWindow {
public:
  /** 0 taken by the pointer, 1 selected, 2 carried */
  enum KeyMode : unsigned { POINTER = 0, SELECTED = 1, CARRIED = 2 };

  static constexpr std::chrono::milliseconds LONG_PRESS{500};
  static constexpr std::chrono::milliseconds HOLD{150};
  static constexpr std::chrono::milliseconds FRAME{16};

private:
  const DialogLook &look;
  const bool dialog_mode;

  InfoBoxSettings::Panel *set = nullptr;
  InfoBoxLayout::Layout layout;
  PixelRect info_rect{};
  std::string hint;

  int cursor = -1;
  KeyMode key_mode = SELECTED;
  int carry_start = -1;

  struct Taken {
    unsigned index;
    PixelRect rect;
    PixelPoint press, current;
    bool dragging;
  };
  std::optional<Taken> taken;

  InfoBoxSettings::Panel backup;
  InfoBoxLabels labels = MakeInfoBoxLabels();

  double keyboard_fraction = 0.5;

  struct Slide {
    PixelPoint offset{0, 0};
    UI::TimePoint start{};
  };
  std::array<Slide, InfoBoxSettings::MAX_CONTENTS> slides{};

  bool enter_held = false, long_press_fired = false;
  UI::TimePoint press_time{};

  UI::Timer long_press_timer{[this]{ OnLongPressTimer(); }};
  UI::Timer hold_timer{[this]{ OnHoldTimer(); }};
  UI::PeriodicTimer progress_timer{[this]{ Invalidate(); }};
  UI::PeriodicTimer animation_timer{[this]{ OnAnimationTimer(); }};

public:
  InfoBoxArrangeWindow(const DialogLook &_look, bool _dialog_mode) noexcept
    :look(_look), dialog_mode(_dialog_mode) {}

  /** The set to arrange (edited in place); the labels start again. */
  void SetSet(InfoBoxSettings::Panel &_set) noexcept;

  void SetLayout(const InfoBoxLayout::Layout &_layout,
                 const PixelRect &_info_rect) noexcept;

  const InfoBoxLayout::Layout &GetLayout() const noexcept {
    return layout;
  }

  void SetHint(const char *text) {
    hint = text != nullptr ? text : "";
  }

  void Select(int box, KeyMode mode) noexcept;

  int GetCursor() const noexcept {
    return cursor;
  }

  KeyMode GetKeyMode() const noexcept {
    return key_mode;
  }

  const InfoBoxLabels &GetLabels() const noexcept {
    return labels;
  }

  bool IsTaken() const noexcept {
    return taken.has_value();
  }

  const InfoBoxSettings::Panel &GetBackup() const noexcept {
    return backup;
  }

  /** Ends a press, a drag or a carry; the changes stay. */
  void Finish() noexcept;

  /** Ends a press or a drag and puts the set back as it was. */
  void Cancel() noexcept;

  void ShowHelp();

  /** The slide animation of box @p i now (0 when none). */
  PixelPoint GetSlideOffset(unsigned i) const noexcept;

protected:
  virtual void OnActivity() noexcept {}
  virtual void OnModalStart() noexcept {}
  virtual void OnSetChanged() noexcept {}
  virtual bool OnEscape() noexcept { return false; }

  void OnPaint(Canvas &canvas) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  bool OnMouseDouble(PixelPoint p) override;
  bool OnMultiTouchDown() override;
  void OnCancelMode() noexcept override;
  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;
  bool OnKeyUp(unsigned key_code) override;
  void OnSetFocus() noexcept override;
  void OnKillFocus() noexcept override;

private:
  UI::TimePoint Now() const noexcept;
  bool Columns() const noexcept;
  void UpdateFraction() noexcept;
  void Begin(unsigned index, PixelPoint p, bool by_key) noexcept;
  void Drag(PixelPoint p) noexcept;
  void Release(PixelPoint p) noexcept;
  void Swap(unsigned a, unsigned b) noexcept;
  void ChooseType(unsigned i) noexcept;
  void ToggleCarry(bool short_press) noexcept;
  void MoveCursor(int dx, int dy) noexcept;
  void DropEnterHold() noexcept;
  void StopPressTimers() noexcept;
  void StartSlide(unsigned i, PixelPoint old_top_left) noexcept;
  void OnLongPressTimer() noexcept;
  void OnHoldTimer() noexcept;
  void OnAnimationTimer() noexcept;
  void LeaveFocus(int direction) noexcept;

  void PaintInfo(Canvas &canvas) noexcept;
  void PaintBox(Canvas &canvas, unsigned i, PixelRect rc, bool selected,
                bool taken_face) noexcept;
};
