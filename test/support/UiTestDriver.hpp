#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Toolkit/Window/SingleWindow.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Forms/UIGlobals.hpp"

#include <SDL_events.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string_view>

/*
 * The UI test driver.  It owns the UI event queue and a main window
 * (without a display unless asked for one), installs both in the dialog
 * layer's hooks, and feeds synthetic SDL input to whichever modal loop
 * runs.  Everything queued (keys, pointer, fingers, text, steps) is
 * handled in the order it was queued, also across nested dialogs.
 * The UI clock (the event queue's) stands still unless the test moves
 * it with Advance() or AdvanceNow(), so a check of a count-down or a
 * repeat does not depend on how busy the machine is.
 *
 *   UiTest::Driver ui;
 *   ui.Key(SDLK_TAB);
 *   ui.Then([&]{ EXPECT_TRUE(ok_button.HasFocus()); });
 *   ui.Key(SDLK_ESCAPE);
 *   EXPECT_EQ(ui.RunModal([&]{ return dialog.ShowModal(); }), 3);
 */
namespace UiTest {

/** The main window of the driver. */
class MainWindow : public UI::SingleWindow {
  bool paint;

public:
  /** Without a display: sizes only, nothing is painted. */
  explicit MainWindow(PixelSize size);

  /** With a display (SDL video and GL must be up): painted for real. */
  MainWindow(const char *title, PixelSize size);

  ~MainWindow() noexcept override;

  using UI::SingleWindow::SetScreen;

  void OnPaint(Canvas &canvas) override;
};

/** A dialog look of the DejaVu fonts, made without GL. */
const DialogLook &
GetTestDialogLook();

struct Options {
  PixelSize size{640, 480};
  /** a real SDL window with GL (tests under Xvfb only) */
  bool display = false;
  /** the touch-screen input mode (1) */
  bool touch = false;
  /** the look the hooks give: null = GetTestDialogLook() without a
      display, the initialised real look with one */
  const DialogLook *look = nullptr;
};

class Driver {
  /** the UI clock: where it started, and how far the test moved it */
  const UI::TimePoint start;
  UI::Duration offset{};

  EventQueue queue;
  std::optional<DialogLook> display_look;
  std::unique_ptr<MainWindow> main;

  decltype(get_main_window)::Scoped main_hook;
  decltype(get_dialog_look)::Scoped look_hook;
  decltype(get_input_mode)::Scoped mode_hook;

  bool touch;
  const DialogLook *custom_look;

  /** the steps queued with Then(); kept until the driver goes */
  std::list<std::function<void()>> steps;

  bool timed_out = false;

public:
  explicit Driver(const Options &options = {});
  ~Driver() noexcept;

  Driver(const Driver &) = delete;
  Driver &operator=(const Driver &) = delete;

  /** A modal run that did not end in time returns this result. */
  static constexpr int TIMEOUT_RESULT = -9999;

  UI::SingleWindow &GetMainWindow() noexcept {
    return *main;
  }

  EventQueue &GetQueue() noexcept {
    return queue;
  }

  const DialogLook &GetLook() const;

  void SetTouchMode(bool value) noexcept {
    touch = value;
  }

  /** Moves the UI clock forward now. */
  void AdvanceNow(std::chrono::steady_clock::duration d) noexcept {
    offset += d;
    queue.FlushClockCaches();
  }

  /* queued input; positions are in the main window's coordinates */

  void Push(const SDL_Event &event);

  void KeyDown(unsigned key_code, uint16_t modifiers = 0);
  void KeyUp(unsigned key_code, uint16_t modifiers = 0);
  /** Key down, then up. */
  void Key(unsigned key_code, uint16_t modifiers = 0);
  void Text(std::string_view utf8);

  /** @p touch: emulated from a finger (SDL_TOUCH_MOUSEID) */
  void MouseDown(PixelPoint p, bool touch = false);
  void MouseMove(PixelPoint p, bool touch = false);
  void MouseUp(PixelPoint p, bool touch = false);
  void Click(PixelPoint p, bool touch = false);

  /** The centre of @p w in the main window's coordinates. */
  [[gnu::pure]] PixelPoint CentreOf(const Window &w) const noexcept;
  void ClickOn(const Window &w, bool touch = false);

  /** Raw finger events, positions normalised by the window size. */
  void FingerDown(int64_t finger, PixelPoint p);
  void FingerMove(int64_t finger, PixelPoint p);
  void FingerUp(int64_t finger, PixelPoint p);

  /** Runs @p step on the UI thread after what was queued before it. */
  void Then(std::function<void()> step);

  /** Queued: the UI clock jumps forward by @p d. */
  void Advance(std::chrono::steady_clock::duration d);

  /**
   * Queued: while @p condition holds, the UI clock moves on by @p step
   * at each turn, after whatever was queued meanwhile.  For work of
   * another thread that reaches the UI through a timer (a delayed
   * notification), whose moment the test cannot know.
   */
  void AdvanceWhile(std::function<bool()> condition,
                    std::chrono::steady_clock::duration step);

  /**
   * Runs @p show (which opens a modal dialog and returns its result)
   * and returns what it returns.  A loop still running after
   * @p timeout of real time is ended with TIMEOUT_RESULT (every open
   * dialog, one after the other) and TimedOut() becomes true.
   */
  int RunModal(const std::function<int()> &show,
               std::chrono::milliseconds timeout = std::chrono::seconds{20});

  bool TimedOut() const noexcept {
    return timed_out;
  }

  /** Handles everything queued so far without a dialog (main loop). */
  void Drain();

private:
  static void EndTopDialog(void *ctx);

  void PushMouse(Uint32 type, PixelPoint p, bool touch);
  void PushFinger(Uint32 type, int64_t finger, PixelPoint p);
};

} // namespace UiTest
