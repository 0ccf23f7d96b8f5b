#include "support/ProgramHarness.hpp"
#include "Forms/Entry/TextEntryDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/ProfilePassword.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_events.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

using namespace std::chrono_literals;

namespace {

using E2E::CentreOf;

TouchTextEntryForm *
TopTextEntry()
{
  auto *main = UIGlobals::GetMainWindow();
  return main != nullptr
    ? dynamic_cast<TouchTextEntryForm *>(main->GetTopDialog())
    : nullptr;
}

void
TypeText(const char *text)
{
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
  SDL_PushEvent(&event);
}

/** Asks for the profile's password, types @p typed and presses OK. */
ProfilePasswordResult
EnterPassword(E2E::Program &program, const char *typed)
{
  std::atomic<int> result{-1};
  program.Post([&result] {
    result = int(CheckProfilePassword(Profile::GetMap()));
  });

  PixelPoint ok;
  bool shown = E2E::Program::WaitFor([&] {
    bool found = false;
    program.OnUI([&] {
      if (auto *form = TopTextEntry()) {
        /* over the main window, with the built-in keyboard */
        found = form->GetKeyboard() != nullptr &&
          form->GetParent() == UIGlobals::GetMainWindow();
        ok = CentreOf(form->GetOkButton());
      }
    });
    return found;
  });
  EXPECT_TRUE(shown) << program.Log();
  if (!shown)
    return ProfilePasswordResult::NONE;

  TypeText(typed);
  std::string seen;
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] {
      if (auto *form = TopTextEntry())
        seen = form->GetState().GetText();
    });
    return seen == typed;
  })) << seen;

  program.Click(ok);
  EXPECT_TRUE(E2E::Program::WaitFor([&] { return result >= 0; }));
  return ProfilePasswordResult(result.load());
}

} // namespace

TEST(ProgramPassword, TextEntryDialogChecksTheProfilePassword)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  ASSERT_TRUE(program.OnUI([] {
    Profile::GetMap().SetString("Password", MakeStoredPassword("glider"));
  }));

  EXPECT_EQ(EnterPassword(program, "glider"), ProfilePasswordResult::MATCH);
  EXPECT_EQ(EnterPassword(program, "wrong"), ProfilePasswordResult::MISMATCH);

  program.OnUI([] { Profile::GetMap().Remove("Password"); });
  EXPECT_EQ(program.Stop(), 0);
}
