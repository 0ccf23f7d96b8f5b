#include "support/ProgramHarness.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/Input/MenuBar.hpp"
#include "Shell/MainLoop.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/PopupMessage.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

std::string
WriteInputFile(E2E::Program &program, const std::string &text)
{
  const auto folder = std::filesystem::path(program.DataPath()) / "input";
  std::filesystem::create_directories(folder);
  const auto path = folder / "test.zpi";
  std::ofstream(path) << text;
  return path.string();
}

std::string
PopupText(E2E::Program &program)
{
  std::string text;
  program.OnUI([&] {
    if (auto *w = GetMainWindow(); w != nullptr && w->GetPopupMessage() != nullptr)
      text = w->GetPopupMessage()->GetRenderedText();
  });
  return text;
}

std::size_t
Count(const std::string &text, const std::string &what)
{
  std::size_t n = 0;
  for (auto p = text.find(what); p != text.npos; p = text.find(what, p + 1))
    ++n;
  return n;
}

/** Whether menu button @p i shows @p caption. */
bool
MenuButtonShows(E2E::Program &program, unsigned i, std::string_view caption)
{
  bool shows = false;
  program.OnUI([&] {
    const auto *w = GetMainWindow();
    const MenuBar *bar = w != nullptr ? w->GetMenuBar() : nullptr;
    if (bar == nullptr)
      return;
    const auto &b = bar->GetButton(i);
    if (!b.IsDefined() || !b.IsVisible() || !b.HasRenderer())
      return;
    const auto *r = dynamic_cast<const TextButtonRenderer *>(&b.GetRenderer());
    shows = r != nullptr && r->GetCaption() == caption;
  });
  return shows;
}

} // namespace

TEST(ProgramInput, FileBindingsRunFromKeysAndTheMenuTimesOut)
{
  E2E::Program program;
  const std::string path = WriteInputFile(program,
    "mode=default\ntype=key\ndata=F5\nevent=StatusMessage Hello\n\n"
    "mode=Menu\ntype=label\nlocation=5\nlabel=Close\nevent=Mode default\n");
  program.Profile("InputFileList", path);
  program.Profile("MenuTimeout", "4");  /* 2 s */
  ASSERT_TRUE(program.Start()) << program.Log();
  EXPECT_EQ(Count(program.Log(), "Input events file loaded: " + path), 1u);

  program.Key(SDLK_F5);
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return PopupText(program).find("Hello") != std::string::npos;
  }, 10s)) << PopupText(program);

  /* a double click on the map opens the file's "Menu" mode */
  const PixelPoint centre{400, 240};
  program.Click(centre);
  program.Click(centre);
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return MenuButtonShows(program, 5, "Close");
  }, 10s));
  bool menu = false;
  program.OnUI([&] { menu = InputEvents::IsMode("Menu"); });
  EXPECT_TRUE(menu);

  /* and closes by itself */
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return !MenuButtonShows(program, 5, "Close");
  }, 10s));
  program.OnUI([&] { menu = InputEvents::IsDefaultMode(); });
  EXPECT_TRUE(menu);

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramInput, GpsConnectionWaitRunsItsBindingOnce)
{
  E2E::Program program;
  const std::string path = WriteInputFile(program,
    "mode=default\ntype=gce\ndata=GPS_CONNECTION_WAIT\n"
    "event=StatusMessage Waiting for the GPS\n");
  program.Profile("InputFileList", path);
  /* the main timer's state lasts as long as the process: an earlier
     program of this test process may have raised the wait already */
  GetMainTimerState() = MainTimerState{};
  ASSERT_TRUE(program.Start()) << program.Log();

  /* device A connects but sends nothing */
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return PopupText(program).find("Waiting for the GPS") != std::string::npos;
  }, 20s)) << PopupText(program);

  /* no second time, while the device stays silent: watch the pop-up
     until well after the message has gone */
  unsigned shown = 1, most = 0;
  bool present = true;
  for (unsigned i = 0; i < 80; ++i) {
    const std::size_t n = Count(PopupText(program), "Waiting for the GPS");
    most = std::max(most, unsigned(n));
    if (n > 0 && !present)
      ++shown;
    present = n > 0;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(shown, 1u);
  EXPECT_LE(most, 1u);

  EXPECT_EQ(program.Stop(), 0);
}
