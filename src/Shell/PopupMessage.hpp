#pragma once

#include "Toolkit/Window/PaintWindow.hpp"
#include "Foundation/Util/TestSeam.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

struct DialogLook;
namespace UI { class SingleWindow; }

/** One row of the built-in status message table. */
struct StatusMessageRow {
  const char *key;
  /** the sound resource, or null */
  const char *sound;
  bool visible;
  std::chrono::nanoseconds display_time;
};

/** The 32 rows; row 0 is the default of every unknown text. */
extern const std::array<StatusMessageRow, 32> status_message_table;

/** The row of @p text: rows 31 down to 1 compared byte for byte, else
    row 0. */
[[gnu::pure]] const StatusMessageRow &
FindStatusMessage(std::string_view text) noexcept;

/* play_resource: Foundation/OS/StatusMessage.hpp */

/**
 * The status message box over the map: the 20 most recent messages, each
 * with its own display time; those due are shown as one box of lines.
 * AddMessage(), Acknowledge() and Repeat() may be called from any
 * thread; the window work of Render() runs on the UI thread.
 */
class PopupMessage : public PaintWindow {
public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;

  static constexpr unsigned MAX_MESSAGES = 20;
  static constexpr std::size_t TEXT_SIZE = 256;
  static constexpr std::size_t RENDER_SIZE = 2000;

  /** "Message display" */
  enum Position : std::uint8_t { CENTER = 0, TOP_LEFT = 1 };

private:
  struct Message {
    int type = 0;
    TimePoint start{}, expiry{};
    std::chrono::nanoseconds display_time{};
    char text[TEXT_SIZE]{};
    const char *sound = nullptr;
  };

  UI::SingleWindow *parent;
  const DialogLook *look;
  std::function<unsigned()> get_position;

  std::function<TimePoint()> now_function{[] { return Clock::now(); }};
  std::function<bool()> dialog_open;

  PixelRect area{0, 0, 0, 0};

  mutable std::mutex mutex;
  std::array<Message, MAX_MESSAGES> messages;

  /** Acknowledge() ended a message: the next Render() rebuilds even
      when the clock has not moved since it started */
  bool acknowledged = false;

  /** UI thread only */
  char rendered[RENDER_SIZE]{};
  unsigned n_visible = 0;

public:
  /**
   * @param _parent the main window (null in tests: no dialog, no window)
   * @param _look null: the box is sized by lines of a fixed height
   * @param _position the "Message display" setting, read at each layout
   */
  PopupMessage(UI::SingleWindow *_parent, const DialogLook *_look,
               std::function<unsigned()> _position) noexcept;

  /** Tests: a steady clock of their own. */
  void SetClock(std::function<TimePoint()> f) noexcept {
    now_function = std::move(f);
  }

  /** Tests: whether a dialog is open (default: the parent's). */
  void SetDialogQuery(std::function<bool()> f) noexcept {
    dialog_open = std::move(f);
  }

  /** Creates the (hidden) child window of the parent in @p _area. */
  void Create(const PixelRect &_area);

  /** After a re-layout. */
  void UpdateLayout(const PixelRect &_area) noexcept;

  void AddMessage(const char *text, const char *data) noexcept;

  /** Updates the slots and the window; true when the text changed. */
  bool Render() noexcept;

  bool Acknowledge(int type) noexcept;
  void Repeat(int type) noexcept;

  /** The lines shown since the last Render(), "\r\n" between them. */
  std::string_view GetRenderedText() const noexcept {
    return rendered;
  }

  unsigned GetVisibleCount() const noexcept {
    return n_visible;
  }

  /** The box for the current text in the area. */
  PixelRect GetBoxRect() const noexcept;

  /** The box of @p width × @p text_height (plus padding) for a
      position setting. */
  [[gnu::pure]] static PixelRect
  CalcBoxRect(const PixelRect &area, unsigned position,
              unsigned text_height, unsigned padding) noexcept;

protected:
  void OnPaint(Canvas &canvas) override;
  bool OnMouseDown(PixelPoint p) override;

private:
  TimePoint Now() const noexcept {
    return now_function();
  }

  bool IsDialogOpen() const noexcept;
  unsigned CalcTextHeight(unsigned width) const noexcept;
  void UpdateWindow() noexcept;
};

/*
 * The status message target.  One lock guards the installed hook and
 * the pop-up pointer, so that a message from another thread never
 * reaches a pop-up that shutdown is deleting; once uninstalled, messages
 * only go to the log.
 */
namespace StatusMessageTarget {

/**
 * Installs the Foundation hook once per process; it is never changed
 * afterwards, so it must run before other threads may add messages (the
 * program does it at its start).  Without a target the hook logs.
 */
void
InstallHook() noexcept;

/** Makes @p popup the target (installs the hook if not yet done). */
void
Install(PopupMessage &popup) noexcept;

/** Waits for a message being added, then sends later ones to the log. */
void
Uninstall() noexcept;

/** Where a message goes without a pop-up.  Default: the log. */
extern TestSeam<void(const char *text, const char *data)> log_message;

/** Whether a pop-up is installed. */
bool
IsInstalled() noexcept;

} // namespace StatusMessageTarget
