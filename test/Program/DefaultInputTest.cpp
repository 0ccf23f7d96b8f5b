#include "support/DeviceSlots.hpp"
#include "support/ProgramHarness.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/Components.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Shell/Input/EventOrigin.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/Input/MenuBar.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "Shell/PopupMessage.hpp"
#include "Look/Look.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;

/* without any input event file the built-in configuration runs */

using E2E::PopupText;

namespace {

bool
WaitForPopup(E2E::Program &program, const std::string &text)
{
  return E2E::Program::WaitFor([&] {
    return PopupText(program).find(text) != std::string::npos;
  }, 10s);
}

std::string
MenuCaption(E2E::Program &program, unsigned i)
{
  std::string caption;
  program.OnUI([&] {
    const auto *w = GetMainWindow();
    const MenuBar *bar = w != nullptr ? w->GetMenuBar() : nullptr;
    if (bar == nullptr)
      return;
    const auto &b = bar->GetButton(i);
    if (!b.IsDefined() || !b.IsVisible() || !b.HasRenderer())
      return;
    if (const auto *r = dynamic_cast<const TextButtonRenderer *>(&b.GetRenderer()))
      caption = r->GetCaption();
  });
  return caption;
}

template<typename T, typename F>
T
ReadOnUI(E2E::Program &program, F f)
{
  T value{};
  program.OnUI([&] { value = f(); });
  return value;
}

/** Presses @p key and waits until the UI thread has handled it. */
void
PressAndWait(E2E::Program &program, unsigned key)
{
  program.Key(key);
  /* a round trip through the UI thread: the key has been handled */
  program.OnUI([] {});
}

} // namespace

TEST(ProgramDefaultInput, DoubleClickShowsTheMenuWhichTimesOut)
{
  E2E::Program program;
  program.Profile("MenuTimeout", "4");  /* 2 s */
  ASSERT_TRUE(program.Start()) << program.Log();
  EXPECT_EQ(program.Log().find("Input events file loaded"), std::string::npos);

  const PixelPoint centre{400, 240};
  program.Click(centre);
  program.Click(centre);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return MenuCaption(program, 1) == "Nav";
  }, 10s)) << MenuCaption(program, 1);
  EXPECT_EQ(MenuCaption(program, 2), "Display");
  EXPECT_EQ(MenuCaption(program, 3), "Config");
  EXPECT_EQ(MenuCaption(program, 4), "Info");
  EXPECT_EQ(MenuCaption(program, 8), "Cancel");
  EXPECT_TRUE(ReadOnUI<bool>(program, [] { return InputEvents::IsMode("Menu"); }));

  /* and closes by itself */
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return MenuCaption(program, 1).empty();
  }, 10s));
  EXPECT_TRUE(ReadOnUI<bool>(program, [] { return InputEvents::IsDefaultMode(); }));

  EXPECT_EQ(program.Stop(), 0);
}

/* The keyboard's Menu key arrives from X11 as SDL's "application" key;
   either code opens the menu bar, as "MENU" of the built-in
   configuration says. */
TEST(ProgramDefaultInput, TheMenuKeyOpensTheMenu)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  for (const unsigned key : {unsigned(SDLK_APPLICATION), unsigned(SDLK_MENU)}) {
    PressAndWait(program, key);
    EXPECT_TRUE(E2E::Program::WaitFor([&] {
      return MenuCaption(program, 1) == "Nav";
    }, 10s)) << key;
    EXPECT_TRUE(ReadOnUI<bool>(program, [] { return InputEvents::IsMode("Menu"); }));
    PressAndWait(program, SDLK_ESCAPE);
    EXPECT_TRUE(E2E::Program::WaitFor([&] {
      return ReadOnUI<bool>(program, [] { return InputEvents::IsDefaultMode(); });
    }, 10s)) << key;
  }

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramDefaultInput, DisplayKeys)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  auto geometry = [&] {
    return ReadOnUI<unsigned>(program, [] {
      return unsigned(InfoBoxManager::GetLayout().geometry);
    });
  };
  auto boxes = [&] {
    return ReadOnUI<unsigned>(program, [] {
      return unsigned(InfoBoxManager::GetLayout().count);
    });
  };
  const unsigned first_boxes = boxes();

  /* "L": the next geometry of the list, laid out */
  PressAndWait(program, SDLK_l);
  EXPECT_TRUE(WaitForPopup(program, "InfoBox geometry: 10 Split"))
    << PopupText(program);
  EXPECT_EQ(geometry(), 23u);
  EXPECT_EQ(boxes(), 10u);
  EXPECT_NE(boxes(), first_boxes);

  /* "K" goes back */
  PressAndWait(program, SDLK_k);
  EXPECT_TRUE(WaitForPopup(program, "InfoBox geometry: 8 Split"))
    << PopupText(program);
  EXPECT_EQ(geometry(), 0u);
  EXPECT_EQ(boxes(), first_boxes);

  /* "N" cycles dark mode off, on, auto */
  auto dark = [&] {
    return ReadOnUI<unsigned>(program, [] { return unsigned(GetUISettings().dark_mode); });
  };
  auto dark_look = [&] {
    return ReadOnUI<bool>(program, [] { return GetMainWindow()->GetLook()->dialog.dark_mode; });
  };
  const unsigned dark0 = dark();
  PressAndWait(program, SDLK_n);
  EXPECT_EQ(dark(), (dark0 + 1) % 3);
  /* the looks follow the setting ("on" is dark) */
  EXPECT_EQ(dark_look(), dark() == 1);
  PressAndWait(program, SDLK_n);
  EXPECT_EQ(dark(), (dark0 + 2) % 3);
  EXPECT_TRUE(WaitForPopup(program, "Dark mode: ")) << PopupText(program);
  PressAndWait(program, SDLK_n);
  EXPECT_EQ(dark(), dark0);

  /* "T" and "S": the text size */
  auto scale = [&] {
    return ReadOnUI<unsigned>(program, [] { return unsigned(GetUISettings().scale); });
  };
  auto user_scale = [&] {
    return ReadOnUI<unsigned>(program, [] { return Layout::user_scale; });
  };
  const unsigned scale0 = scale(), user0 = user_scale();
  PressAndWait(program, SDLK_t);
  EXPECT_EQ(scale(), scale0 + 5);
  /* laid out again at the larger size */
  EXPECT_GT(user_scale(), user0);
  EXPECT_TRUE(WaitForPopup(program, fmt::format("Text size: {} %", scale0 + 5)))
    << PopupText(program);
  PressAndWait(program, SDLK_s);
  EXPECT_EQ(scale(), scale0);
  EXPECT_EQ(user_scale(), user0);
  EXPECT_TRUE(WaitForPopup(program, fmt::format("Text size: {} %", scale0)))
    << PopupText(program);

  /* "RIGHT": the next page */
  auto page = [&] {
    return ReadOnUI<unsigned>(program, [] { return GetUIState().pages.current_index; });
  };
  const unsigned page0 = page();
  PressAndWait(program, SDLK_RIGHT);
  EXPECT_TRUE(E2E::Program::WaitFor([&] { return page() != page0; }, 5s));
  PressAndWait(program, SDLK_LEFT);
  EXPECT_TRUE(E2E::Program::WaitFor([&] { return page() == page0; }, 5s));

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramDefaultInput, MarkerDropFromTheNavMenu)
{
  E2E::Program program;
  program.ProfileUtc();
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice());

  /* a fix near Frankfurt */
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    program.SendNMEA("GPGGA,120000,5006.000,N,00836.000,E,1,05,0.9,300.0,M,47.0,M,,");
    program.SendNMEA("GPRMC,120000,A,5006.000,N,00836.000,E,0.0,90.0,180626,,");
    std::this_thread::sleep_for(200ms);
    return ReadOnUI<bool>(program, [] {
      return bool(GetUIBlackboard().Basic().location_available);
    });
  }, 20s));

  /* APP1 opens "Nav1", its APP1 "Nav2", whose "7" drops the marker */
  PressAndWait(program, InputEvents::ParseKeyName("APP1"));
  PressAndWait(program, InputEvents::ParseKeyName("APP1"));
  ASSERT_TRUE(ReadOnUI<bool>(program, [] { return InputEvents::IsMode("Nav2"); }));
  EXPECT_EQ(MenuCaption(program, 6), "Marker Drop");
  PressAndWait(program, SDLK_7);

  EXPECT_TRUE(WaitForPopup(program, "Dropped marker")) << PopupText(program)
    << program.Log();
  EXPECT_TRUE(ReadOnUI<bool>(program, [] { return InputEvents::IsDefaultMode(); }));

  const auto marks = std::filesystem::path(program.DataPath()) / "zeplor-marks.txt";
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return std::filesystem::exists(marks); }, 5s));
  std::stringstream text;
  text << std::ifstream(marks).rdbuf();
  EXPECT_EQ(text.str().rfind("18.06.2026\t12:00:00\tLon:8.6", 0), 0u) << text.str();
  EXPECT_EQ(text.str().back(), '\n');

  const bool added = ReadOnUI<bool>(program, [] {
    return data_components != nullptr && data_components->waypoints &&
      data_components->waypoints->LookupName("Marker 2026-06-18T12:00:00Z") != nullptr;
  });
  EXPECT_TRUE(added);

  EXPECT_EQ(program.Stop(), 0);
}

/* "Zoom" steps by the square root of two between the listed levels and
   by one level on them; a number is a scale in the user's unit and
   switches auto zoom off. */
TEST(ProgramDefaultInput, ZoomStepsAndScale)
{
  E2E::Program program;
  program.Profile("DistanceUnit", "1");  /* km */
  program.Profile("AutoZoom", "1");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice());
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    program.SendNMEA("GPGGA,120000,5006.000,N,00836.000,E,1,05,0.9,300.0,M,47.0,M,,");
    program.SendNMEA("GPRMC,120000,A,5006.000,N,00836.000,E,0.0,90.0,180626,,");
    std::this_thread::sleep_for(200ms);
    return ReadOnUI<bool>(program, [] {
      const auto *w = GetMainWindow();
      return w != nullptr && w->GetMap() != nullptr &&
        w->GetMap()->VisibleProjection().IsValid();
    });
  }, 20s));

  auto zoom = [](const char *argument) {
    InputEvents::FindEventHandler("Zoom")(argument);
    auto *map = GetMainWindow()->GetMap();
    map->StopZoomAnimation();
    return map->VisibleProjection().GetMapScale();
  };

  /* between two levels, a quarter above one */
  double between = 0, stepped = 0, level = 0, next_level = 0, typed = 0;
  bool auto_zoom = true;
  ASSERT_TRUE(program.OnUI([&] {
    auto *map = GetMainWindow()->GetMap();
    const auto &p = map->VisibleProjection();
    map->SetMapScaleNow(p.ZoomToMapScale(12.25));
    between = p.GetMapScale();
    stepped = zoom("in");

    map->SetMapScaleNow(p.ZoomToMapScale(12));
    level = p.GetMapScale();
    next_level = zoom("+");

    typed = zoom("2.5");
    auto_zoom = GetUISettings().map.auto_zoom_enabled;
  }));
  EXPECT_NEAR(stepped / between, 0.7071067811865475, 1e-6);
  /* one listed level closer: half the scale */
  EXPECT_NEAR(next_level / level, 0.5, 1e-6);
  EXPECT_NEAR(typed, 2500, 2500 * 0.025);
  EXPECT_FALSE(auto_zoom);

  /* "Pan" "on" pans in the mode "pan"; "up" moves north; auto zoom on
     ends the panning */
  bool panning = false, pan_mode = false, still_panning = true;
  double north = 0;
  ASSERT_TRUE(program.OnUI([&] {
    auto *map = GetMainWindow()->GetMap();
    InputEvents::FindEventHandler("Pan")("on");
    panning = map->IsPanning();
    pan_mode = InputEvents::GetEffectiveMode() ==
      unsigned(InputEvents::GetConfig().FindMode("pan"));
    const double before = map->VisibleProjection().GetGeoLocation().latitude.Degrees();
    InputEvents::FindEventHandler("Pan")("up");
    north = map->VisibleProjection().GetGeoLocation().latitude.Degrees() - before;
    InputEvents::FindEventHandler("Zoom")("auto on");
    still_panning = map->IsPanning();
  }));
  EXPECT_TRUE(panning);
  EXPECT_TRUE(pan_mode);
  EXPECT_GT(north, 0);
  EXPECT_FALSE(still_panning);

  EXPECT_EQ(program.Stop(), 0);
}

/* "Run" does not hold the UI thread while the program runs */
TEST(ProgramInputEvents, RunKeepsTheUIResponsive)
{
  E2E::Program program;
  const auto script = std::filesystem::path(program.DataPath()) / "sleeper.sh";
  const auto done = std::filesystem::path(program.DataPath()) / "slept";
  std::ofstream(script) << "#!/bin/sh\nsleep 5\ntouch '" << done.string() << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ASSERT_TRUE(program.Start()) << program.Log();

  const auto start = std::chrono::steady_clock::now();
  /* the pilot says yes to the question */
  ASSERT_TRUE(program.OnUI([&] {
    decltype(show_message_box)::Scoped yes{show_message_box,
      [](const char *, const char *, unsigned) { return IDYES; }};
    InputEvents::FindEventHandler("Run")(script.c_str());
  }));
  /* the UI answers, more than once, while the script still sleeps (a
     loaded machine may take seconds per round trip, so the script's own
     mark is the measure, not the clock) */
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(program.OnUI([] {}));
  EXPECT_FALSE(std::filesystem::exists(done))
    << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_TRUE(E2E::Program::WaitFor([&] { return std::filesystem::exists(done); }, 20s));
  EXPECT_EQ(program.Stop(), 0);
}

/* "SendNMEAPort2" writes to device B, with or without the "$" */
TEST(ProgramInputEvents, SendNMEAPort2ReachesDeviceB)
{
  DevicePeer::Pty pty;

  E2E::Program program;
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "9600");
  program.Profile("DeviceB", "OpenVario");
  ASSERT_TRUE(program.Start());

  ASSERT_TRUE(E2E::WaitForSlot(program, 1)) << program.Log();

  ASSERT_TRUE(program.OnUI([]{
    /* the pilot's own press: no question */
    const InputEvents::ScopeEventOrigin pilot{true};
    InputEvents::FindEventHandler("SendNMEAPort2")("PZPL,1");
    InputEvents::FindEventHandler("SendNMEAPort2")("$PZPL,2");
    InputEvents::FindEventHandler("SendNMEAPort1")("");
  }));

  const std::string first = E2E::WithChecksum("PZPL,1") + "\r\n",
    second = E2E::WithChecksum("PZPL,2") + "\r\n";
  std::string received;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    received += pty.Receive(4096, 100);
    return received.find(first) != std::string::npos &&
      received.find(second) != std::string::npos;
  }, 10s)) << received;
  EXPECT_EQ(received.find("$$"), std::string::npos);

  EXPECT_EQ(program.Stop(), 0);
}

/* "LockScreen": keys do nothing until the "U" button is pressed */
TEST(ProgramInputEvents, LockScreenTakesAllInputUntilUnlocked)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  auto locked = [&] {
    return ReadOnUI<bool>(program, [] { return GetMainWindow()->HasDialog(); });
  };
  auto dark = [&] {
    return ReadOnUI<unsigned>(program, [] { return unsigned(GetUISettings().dark_mode); });
  };

  ASSERT_TRUE(program.Post([] { InputEvents::FindEventHandler("LockScreen")(""); }));
  ASSERT_TRUE(E2E::Program::WaitFor(locked, 10s));
  const unsigned dark0 = dark();
  PressAndWait(program, SDLK_n);
  EXPECT_EQ(dark(), dark0);
  EXPECT_TRUE(locked());

  /* the button's lower right corner is at (width / 4, height * 3 / 4) */
  const unsigned size = ReadOnUI<unsigned>(program, [] {
    return Layout::min_control_height;
  });
  program.Click({int(800 / 4 - size / 2), int(480 * 3 / 4 - size / 2)});
  EXPECT_TRUE(E2E::Program::WaitFor([&] { return !locked(); }, 10s));

  PressAndWait(program, SDLK_n);
  EXPECT_NE(dark(), dark0);
  EXPECT_EQ(program.Stop(), 0);
}
