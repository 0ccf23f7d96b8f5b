#include "Toolkit/Job/MessageOperationEnvironment.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"
#include "Toolkit/Job/VerboseOperationEnvironment.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Strings = std::vector<std::string>;

/** The shell's start-up progress window, noting what it is told. */
class FakeProgressDisplay final : public StartupProgressDisplay {
public:
  bool enabled = true;
  bool window = false;
  Strings log;

  bool IsProgressEnabled() const noexcept override { return enabled; }
  bool HasProgressWindow() const noexcept override { return window; }

  void CreateProgressWindow() override {
    if (!window) {
      window = true;
      log.push_back("create");
    }
  }

  void SetProgressMessage(const char *text) noexcept override {
    log.push_back(std::string("message ") + text);
  }
  void SetProgressWindowRange(unsigned range) noexcept override {
    log.push_back("range " + std::to_string(range));
  }
  void SetProgressWindowValue(unsigned value) noexcept override {
    log.push_back("value " + std::to_string(value));
  }
  void RedrawProgress() noexcept override {
    log.push_back("redraw");
  }
};

struct MessageBoxCall {
  std::string text, caption;
  unsigned flags;
};

} // namespace

TEST(PopupOperationEnvironment, ErrorsBecomeStatusMessages)
{
  std::vector<std::pair<std::string, bool>> calls;
  decltype(add_status_message)::Scoped fake{add_status_message,
    [&](const char *text, const char *data) {
      calls.emplace_back(text, data != nullptr);
    }};

  PopupOperationEnvironment env;
  env.SetText("ignored");
  env.SetProgressRange(10);
  env.SetErrorMessage("Port failed");
  EXPECT_FALSE(env.IsCancelled());

  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "Port failed");
  EXPECT_FALSE(calls[0].second) << "no data text";

  /* a failing pop-up does not reach the caller */
  decltype(add_status_message)::Scoped failing{add_status_message,
    [](const char *, const char *) { throw std::runtime_error("no window"); }};
  env.SetErrorMessage("lost?");
}

TEST(MessageOperationEnvironment, ErrorsGoToAnErrorBox)
{
  std::vector<MessageBoxCall> calls;
  decltype(show_message_box)::Scoped fake{show_message_box,
    [&](const char *text, const char *caption, unsigned flags) {
      calls.push_back({text, caption, flags});
      return IDOK;
    }};

  MessageOperationEnvironment env;
  env.SetText("ignored");
  env.SetErrorMessage("Declaration failed");

  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "Declaration failed");
  EXPECT_EQ(calls[0].caption, "");
  EXPECT_EQ(calls[0].flags, 0x10u);
}

TEST(VerboseOperationEnvironment, DisabledWithoutWindowDoesNothing)
{
  FakeProgressDisplay display;
  display.enabled = false;

  VerboseOperationEnvironment env(display);
  env.SetText("Loading waypoints");
  env.SetProgressRange(1024);
  env.SetProgressPosition(10);
  EXPECT_TRUE(display.log.empty());
  EXPECT_FALSE(display.window);
}

TEST(VerboseOperationEnvironment, TextCreatesTheWindowOnce)
{
  FakeProgressDisplay display;
  VerboseOperationEnvironment env(display);

  /* no window yet: progress alone shows nothing */
  env.SetProgressRange(10);
  env.SetProgressPosition(1);
  EXPECT_TRUE(display.log.empty());

  env.SetText("Loading terrain");
  env.SetText("Loading topography");
  EXPECT_EQ(display.log, (Strings{"create", "message Loading terrain", "redraw",
                                  "message Loading topography", "redraw"}));

  /* switched off later, an existing window still shows texts */
  display.log.clear();
  display.enabled = false;
  env.SetText("Done");
  EXPECT_EQ(display.log, (Strings{"message Done", "redraw"}));
}

TEST(VerboseOperationEnvironment, PositionsAreRateLimited)
{
  FakeProgressDisplay display;
  VerboseOperationEnvironment env(display);
  env.SetText("Loading");
  display.log.clear();

  env.SetProgressPosition(1);
  env.SetProgressPosition(2);  // within 200 ms: dropped
  EXPECT_EQ(display.log, (Strings{"value 1", "redraw"}));

  /* a new range lets the next position through at once */
  env.SetProgressRange(100);
  env.SetProgressPosition(3);
  EXPECT_EQ(display.log, (Strings{"value 1", "redraw", "range 100",
                                  "value 3", "redraw"}));

  /* so does a new text */
  env.SetText("More");
  env.SetProgressPosition(4);
  EXPECT_EQ(display.log.back(), "redraw");
  EXPECT_EQ(display.log[display.log.size() - 2], "value 4");

  display.log.clear();
  env.SetProgressPosition(5);
  EXPECT_TRUE(display.log.empty());
  std::this_thread::sleep_for(VerboseOperationEnvironment::POSITION_INTERVAL + 10ms);
  env.SetProgressPosition(6);
  EXPECT_EQ(display.log, (Strings{"value 6", "redraw"}));
}

TEST(VerboseOperationEnvironment, ErrorsGoToAnErrorBox)
{
  std::vector<MessageBoxCall> calls;
  decltype(show_message_box)::Scoped fake{show_message_box,
    [&](const char *text, const char *caption, unsigned flags) {
      calls.push_back({text, caption, flags});
      return IDOK;
    }};

  FakeProgressDisplay display;
  VerboseOperationEnvironment env(display);
  env.SetErrorMessage("No map");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].flags, unsigned(MB_ICONERROR));
  EXPECT_TRUE(display.log.empty());
}
