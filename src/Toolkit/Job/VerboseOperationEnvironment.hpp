#pragma once

#include "MessageOperationEnvironment.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"

#include <chrono>

/**
 * The start-up progress window of the shell, as far as the verbose
 * environment drives it.  The shell implements it over its main window.
 * UI thread.
 */
class StartupProgressDisplay {
public:
  virtual ~StartupProgressDisplay() noexcept = default;

  /** Whether the start-up progress display is enabled. */
  virtual bool IsProgressEnabled() const noexcept = 0;

  /** Whether the progress window exists. */
  virtual bool HasProgressWindow() const noexcept = 0;

  /**
   * Creates the progress window over the main window unless it exists.
   * May throw; the window then does not exist.
   */
  virtual void CreateProgressWindow() = 0;

  /* only while the window exists */
  virtual void SetProgressMessage(const char *text) noexcept = 0;
  /** The range 0 … @p range. */
  virtual void SetProgressWindowRange(unsigned range) noexcept = 0;
  virtual void SetProgressWindowValue(unsigned value) noexcept = 0;

  /** Redraws the main window with the progress window over it. */
  virtual void RedrawProgress() noexcept = 0;
};

/**
 * The start-up screen's environment: texts, range and positions go to
 * the start-up progress window (positions at most every
 * #POSITION_INTERVAL), errors to a message box.  UI thread.
 */
class VerboseOperationEnvironment : public MessageOperationEnvironment {
public:
  static constexpr std::chrono::milliseconds POSITION_INTERVAL{200};

private:
  StartupProgressDisplay &display;

  /** the last position shown */
  ClockStamp last_position;

public:
  explicit VerboseOperationEnvironment(StartupProgressDisplay &_display) noexcept
    :display(_display) {}

  void SetText(const char *text) noexcept override;
  void SetProgressRange(unsigned range) noexcept override;
  void SetProgressPosition(unsigned position) noexcept override;
};
