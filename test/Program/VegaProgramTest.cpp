// A Vega variometer on a serial line of the running program: its vario
// and airspeed reach the InfoBoxes, the vario input event reaches it,
// "Manage" opens its configuration and "xdemo" its demo.

#include "support/DeviceSlots.hpp"
#include "support/DialogProbe.hpp"
#include "support/ProgramHarness.hpp"
#include "DeviceDriver/Peer/LinePeer.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "DeviceDriver/ManageDialogs.hpp"
#include "DeviceDriver/Vega/VegaDialogs.hpp"
#include "DeviceDriver/Vega/VegaParametersWidget.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/MainWindow.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "Shell/Input/InputNames.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

std::string
ReadInfoBoxValue(E2E::Program &program, unsigned index)
{
  std::string value;
  program.OnUI([&]{
    if (const auto *box = InfoBoxManager::GetInfoBox(index))
      value = std::string(box->GetData().value);
  });
  return value;
}

/** "$body*hh" without "$" and "*hh". */
std::string
Body(std::string_view line)
{
  if (line.starts_with("$"))
    line.remove_prefix(1);
  if (const auto star = line.rfind('*'); star != line.npos)
    line = line.substr(0, star);
  return std::string{line};
}

/** Answers every "PDVSC,R,name" with "PDVSC,A,name,1". */
std::string
AnswerSettings(std::string_view line)
{
  const std::string body = Body(line);
  if (!body.starts_with("PDVSC,R,"))
    return {};
  return E2E::WithChecksum("PDVSC,A," + body.substr(8) + ",1") + "\r\n";
}

bool
Received(const DevicePeer::LinePeer &peer, std::string_view body)
{
  for (const auto &line : peer.GetLines())
    if (Body(line) == body)
      return true;
  return false;
}

} // namespace

TEST(ProgramVega, VarioAirspeedAndSettings)
{
  DevicePeer::Pty pty;

  E2E::Program program;
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "9600");
  program.Profile("DeviceB", "Vega");
  /* the vario in m/s and the indicated airspeed */
  program.Profile("InfoBoxPanel1Box0", "24");
  program.Profile("InfoBoxPanel1Box1", "32");
  program.Profile("LiftUnit", "7");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(E2E::WaitForSlot(program, 1)) << program.Log();

  std::string vario, airspeed;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    pty.Send(E2E::WithChecksum("PDVDV,-15,250,1100,1200") + "\r\n");
    vario = ReadInfoBoxValue(program, 0);
    airspeed = ReadInfoBoxValue(program, 1);
    return vario.find("-1.5") != std::string::npos && !airspeed.empty() &&
      airspeed != "---";
  }, 20s)) << vario << " " << airspeed << program.Log();

  double ias = 0;
  program.OnUI([&]{ ias = GetUIBlackboard().Basic().indicated_airspeed; });
  EXPECT_NEAR(ias, 25.0, 1e-9);

  /* "save" of the vario event stores the Vega's settings */
  program.Post([]{
    InputEvents::FindEventHandler("AdjustVarioFilter")("save");
  });
  const std::string expected =
    E2E::WithChecksum("PDVSC,S,StoreToEeprom,2") + "\r\n";
  std::string received;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    received += pty.Receive(256, 100);
    return received.find(expected) != std::string::npos;
  }, 10s)) << received << program.Log();
}

TEST(ProgramVega, ManageWritesTheChangedSettingAndDemo)
{
  DevicePeer::Pty pty;
  DevicePeer::LinePeer peer{pty, AnswerSettings};

  E2E::Program program;
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "9600");
  program.Profile("DeviceB", "Vega");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(E2E::WaitForSlot(program, 1)) << program.Log();

  /* "Manage" of the device list opens the first page, read from the
     device */
  ASSERT_TRUE(program.Post([]{
    ShowManageDialogByDriver((*backend_components->devices)[1]);
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == " 1 Hardware";
  }, 30s)) << program.Log();
  EXPECT_TRUE(Received(peer, "PDVSC,R,HasPressureTE"));

  int shown = -1;
  program.OnUI([&]{
    auto *dialog = E2E::TopDialog();
    auto *pager = dialog != nullptr
      ? dynamic_cast<ArrowPagerWidget *>(&dialog->GetWidget()) : nullptr;
    if (pager == nullptr)
      return;
    auto &page = dynamic_cast<VegaParametersWidget &>(pager->GetWidget(0));
    shown = page.GetRowValue(0);
    /* the pilot unticks "TE port" and saves */
    page.SetRowValue(0, 0);
    static_cast<VegaConfigurationExtraButtons *>(pager->GetExtra())
      ->GetSaveButton().Click();
  });
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return Received(peer, "PDVSC,S,HasPressureTE,0") &&
      Received(peer, "PDVSC,S,StoreToEeprom,2");
  }, 10s)) << program.Log();

  /* leaving gives the slot back */
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.Key(SDLK_ESCAPE);
    bool busy = true;
    program.OnUI([&]{ busy = (*backend_components->devices)[1].IsBorrowed(); });
    return !busy;
  }, 20s)) << program.Log();

  /* "AdjustVarioFilter xdemo" puts the Vega into demo mode */
  ASSERT_TRUE(program.Post([]{
    InputEvents::FindEventHandler("AdjustVarioFilter")("xdemo");
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "Vario Demo";
  }, 20s)) << program.Log();
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return Received(peer, "PDVSC,S,DemoMode,3");
  }, 10s)) << program.Log();
  const auto before = peer.GetLines().size();
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.Key(SDLK_ESCAPE);
    const auto lines = peer.GetLines();
    for (std::size_t i = before; i < lines.size(); ++i)
      if (Body(lines[i]) == "PDVSC,S,DemoMode,0")
        return true;
    return false;
  }, 20s)) << program.Log();

  EXPECT_EQ(program.Stop(), 0);
}
