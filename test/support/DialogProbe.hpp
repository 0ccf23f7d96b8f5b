#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/OS/LogFile.hpp"

class WidgetDialog;

namespace E2E {

class Program;

/** The main window's topmost modal dialog, or null; UI thread only. */
WidgetDialog *
TopDialog() noexcept;

/** The topmost form's caption (empty without one), read on the
    program's UI thread. */
std::string
TopCaption(Program &program);

/** Clicks the top dialog's button captioned @p caption, later on the UI
    thread (the click may run a modal dialog of its own). */
void
ClickButton(Program &program, const std::string &caption);

/** Clicks the button row captioned @p caption of the top dialog's row
    form, later on the UI thread. */
void
ClickRowButton(Program &program, const std::string &caption);

/** Every message box the program shows, recorded as "caption: text"
    and answered by @p answer (default "Yes"). */
struct MessageBoxes {
  std::function<int(const std::string &text)> answer;
  std::mutex mutex;
  std::vector<std::string> texts;
  std::optional<decltype(show_message_box)::Scoped> hook;

  /** Installs the hook on the program's UI thread. */
  void Install(Program &program);

  /** Waits until a recorded box contains @p part. */
  bool WaitFor(const std::string &part);

  std::string All();
};

/** The KEY="VALUE" lines of a profile file, quotes removed. */
std::map<std::string, std::string>
ReadProfile(const std::string &path);

} // namespace E2E
