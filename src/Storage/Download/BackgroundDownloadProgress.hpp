#pragma once

#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/Util/Hook.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class Widget;
class ProgressWidget;
class PluggableOperationEnvironment;

/**
 * Hands @p widget to the main window as its top widget (above the map);
 * null removes the top widget.  False when there is no main window to
 * take it (the widget is then dropped).  The shell installs the main
 * window's own.  Default: no main window (false).
 */
inline Hook<bool(std::unique_ptr<Widget> widget)> set_main_top_widget{
  [](std::unique_ptr<Widget>) { return false; }};

/** The main window's top widget now, or null.  The shell installs the
    main window's own.  Default: null. */
inline Hook<const Widget *()> get_main_top_widget{
  []() -> const Widget * { return nullptr; }};

/**
 * The one progress listener of the background downloads.  Downloaders
 * on any thread begin and end operations and report text, range and
 * position; while at least one runs, a progress bar with the current
 * text stands above the map.  The bar is updated on the UI thread, at
 * most every 200 ms, from one coalesced notification; what came within
 * the interval is shown at its end, even when nothing follows it.
 */
class BackgroundDownloadProgress final : public ProgressListener {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::size_t TEXT_SIZE = 128;
  static constexpr std::chrono::milliseconds FLUSH_INTERVAL{200};

private:
  const Clock clock;

  /* UI thread only: exist exactly while the bar is shown; the main
     window owns the widget */
  std::unique_ptr<PluggableOperationEnvironment> environment;
  ProgressWidget *widget = nullptr;
  unsigned shown_range = 0, shown_position = 0;
  std::chrono::steady_clock::time_point last_flush{};

  UI::Notify notify;

  /* the flush at the end of the interval that a notification fell in */
  UI::Timer flush_timer;

  std::atomic<unsigned> operations{0};
  std::atomic<unsigned> range{0}, position{0};
  std::atomic_bool first_text{false}, finished{false};

  std::mutex mutex;
  char text[TEXT_SIZE] = "";
  bool text_pending = false;

public:
  explicit BackgroundDownloadProgress(Clock _clock = std::chrono::steady_clock::now) noexcept;
  ~BackgroundDownloadProgress() noexcept override;

  BackgroundDownloadProgress(const BackgroundDownloadProgress &) = delete;
  BackgroundDownloadProgress &operator=(const BackgroundDownloadProgress &) = delete;

  /* any thread */

  /** One more operation; null counts as an empty text. */
  void Begin(const char *text) noexcept;
  void SetText(const char *text) noexcept;
  /** One operation less; nothing when none runs. */
  void End() noexcept;

  void SetProgressRange(unsigned value) noexcept override;
  void SetProgressPosition(unsigned value) noexcept override;
  void SetProgressExtra(unsigned) noexcept override {}

  /** Forgets every running operation; the next notification pass
      removes the bar.  Called by the stops of the download glues. */
  void Reset() noexcept;

  unsigned GetOperationCount() const noexcept {
    return operations.load();
  }

  /* UI thread */

  /** The notification pass (public for the tests, which run it
      without an event queue). */
  void OnNotify() noexcept;

  void Show(const char *text) noexcept;
  void Flush() noexcept;
  void Hide() noexcept;

  /** The bar, while the main window shows it. */
  const ProgressWidget *GetWidget() noexcept;

private:
  void ProcessStateChanges() noexcept;
  void OnFlushTimer() noexcept;

  /** Forgets the bar when the main window has dropped it (a shutdown
      or another top widget took its place); true while it is shown. */
  bool CheckWidget() noexcept;
  void Forget() noexcept;
};

/** The process's instance, built before main() runs. */
extern BackgroundDownloadProgress background_download_progress;
