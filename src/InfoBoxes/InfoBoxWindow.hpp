#pragma once

#include "Data.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Toolkit/Window/BufferWindow.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <memory>

struct InfoBoxLook;
class InfoBoxContent;
class Font;

/**
 * One InfoBox on the screen: owns a content, keeps the record it last
 * filled, paints title, value with unit symbol and comment, and turns
 * presses and keys into focus changes, clicks, the access dialog or (on
 * a long press) the arrange overlay.
 */
class InfoBoxWindow : public LazyPaintWindow {
public:
  /* the border styles ("AppInfoBoxBorder") */
  static constexpr unsigned STYLE_BOX = InfoBoxSettings::BORDER_BOX;
  static constexpr unsigned STYLE_TAB = InfoBoxSettings::BORDER_TAB;
  static constexpr unsigned STYLE_SHADED = InfoBoxSettings::BORDER_SHADED;
  static constexpr unsigned STYLE_GLASS = InfoBoxSettings::BORDER_GLASS;

  static constexpr auto HOLD_DELAY = std::chrono::milliseconds(150);
  static constexpr auto PROGRESS_INTERVAL = std::chrono::milliseconds(16);
  static constexpr auto FOCUS_TIMEOUT = std::chrono::seconds(20);
  static constexpr auto LONG_PRESS_DELAY = std::chrono::milliseconds(500);

private:
  std::unique_ptr<InfoBoxContent> content;

  /** InfoBoxLayout::BORDER_* */
  const unsigned border_flags;

  const InfoBoxSettings &settings;
  const InfoBoxLook &look;

  const unsigned id;

  /** how many contents this window has had */
  std::uint32_t content_serial = 0;

  InfoBoxData data;

  bool pointer_captured = false, pressed = false, pressed_by_key = false;
  bool dialog_open = false;
  bool click_pending = false, long_press_fired = false;

  PixelPoint press_position{0, 0};
  UI::TimePoint press_time{};

  PixelRect title_rect{}, value_rect{}, comment_rect{}, value_and_comment_rect{};

  unsigned unit_width = 0;

  /** set while the access dialog runs; tells ShowDialog() that the
      window was destroyed meanwhile */
  bool *destroyed_flag = nullptr;

  UI::Timer hold_timer{[this]{ OnHoldTimer(); }};
  UI::PeriodicTimer progress_timer{[this]{ Invalidate(); }};
  UI::Timer focus_timer{[this]{ FocusParent(); }};
  UI::Timer long_press_timer{[this]{ OnLongPressTimer(); }};

public:
  /** Clears the record and creates the window at @p rc. */
  InfoBoxWindow(ContainerWindow &parent, const PixelRect &rc,
                unsigned border_flags, const InfoBoxSettings &settings,
                const InfoBoxLook &look, unsigned id,
                WindowStyle style = WindowStyle());

  ~InfoBoxWindow() noexcept override;

  unsigned GetID() const noexcept { return id; }
  unsigned GetBorderFlags() const noexcept { return border_flags; }
  const InfoBoxData &GetData() const noexcept { return data; }
  InfoBoxContent *GetContent() const noexcept { return content.get(); }
  bool IsPressed() const noexcept { return pressed; }
  bool IsClickPending() const noexcept { return click_pending; }
  bool IsDialogOpen() const noexcept { return dialog_open; }

  PixelRect GetTitleRect() const noexcept { return title_rect; }
  PixelRect GetValueRect() const noexcept { return value_rect; }
  PixelRect GetValueAndCommentRect() const noexcept {
    return value_and_comment_rect;
  }

  void SetTitle(std::string_view title) noexcept;

  /** Takes the content over; the previous one is destroyed. */
  void SetContentProvider(std::unique_ptr<InfoBoxContent> content) noexcept;

  /** Lets the content fill the record and repaints when something
      visible changed.  Nothing without a content. */
  void UpdateContent() noexcept;

  /** Opens the access dialog of this box. */
  void ShowDialog() noexcept;

  /** The content's click, else the access dialog. */
  bool HandleClick() noexcept;

  /** Gives the focus back to the parent window. */
  void FocusParent() noexcept;

  /** The width of the unit symbol in the look's unit font; 0 without. */
  static unsigned
  GetUnitWidth(const InfoBoxLook &look, Unit unit) noexcept;

  /**
   * The height of the long-press bar in 1/256 of the full height:
   * 0 below 150 ms, rising to 256 at 500 ms.
   */
  [[gnu::const]] static unsigned
  GetProgressFraction(UI::Duration since_press) noexcept;

  /** Whether @p p lies the drag distance or more away from @p press. */
  [[gnu::pure]] static bool
  IsPastDragThreshold(PixelPoint press, PixelPoint p) noexcept;

  /* window events */
  void OnResize(PixelSize new_size) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  bool OnMouseDouble(PixelPoint p) override;
  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;
  bool OnKeyUp(unsigned key_code) override;
  void OnCancelMode() noexcept override;
  void OnSetFocus() noexcept override;
  void OnKillFocus() noexcept override;
  void OnDestroy() noexcept override;

protected:
  void OnPaintBuffer(Canvas &canvas) override;

private:
  [[gnu::pure]] unsigned DragDistance() const noexcept;
  [[gnu::pure]] bool IsSelected() const noexcept;
  UI::TimePoint Now() const noexcept;

  void StartPress() noexcept;
  void OnRelease() noexcept;
  void CancelClick() noexcept;
  void DropKeyPress() noexcept;
  void OnHoldTimer() noexcept;
  void OnLongPressTimer() noexcept;
  void MoveFocus(int dx, int dy) noexcept;

  void PaintProgress(Canvas &canvas) noexcept;
  void PaintTitle(Canvas &canvas) noexcept;
  void PaintValue(Canvas &canvas) noexcept;
  void PaintComment(Canvas &canvas) noexcept;
};

/**
 * The index of the box whose centre lies best in direction (@p dx,
 * @p dy) from @p origin, or -1: boxes behind are skipped; the score is
 * the distance along the direction plus four times the distance across
 * it; the earlier box wins a tie.
 */
[[gnu::pure]] int
FindInfoBoxInDirection(const PixelRect *boxes, unsigned count,
                       PixelPoint origin, int dx, int dy) noexcept;
