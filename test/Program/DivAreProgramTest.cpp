// A DivAre remote stick on a serial line of the running program:
// "Manage" opens its dialog with the layouts it reports, saves a changed
// click time, and its reboot waits for the line to drop and come back.

#include "support/DeviceSlots.hpp"
#include "support/DialogProbe.hpp"
#include "support/ProgramHarness.hpp"
#include "DeviceDriver/DivAre/ManageDivAre.hpp"
#include "DeviceDriver/ManageDialogs.hpp"
#include "DeviceDriver/Peer/LinePeer.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace std::chrono_literals;

namespace {

std::string
Body(std::string_view line)
{
  if (line.starts_with("$"))
    line.remove_prefix(1);
  if (const auto star = line.rfind('*'); star != line.npos)
    line = line.substr(0, star);
  return std::string{line};
}

/** Plays the stick: its layouts, identity and timing, and the reboot. */
struct Stick {
  std::atomic_bool rebooted{false};

  std::string Answer(std::string_view line) {
    const std::string body = Body(line);
    std::string reply;
    const auto add = [&reply](std::string_view b) {
      reply += E2E::WithChecksum(b) + "\r\n";
    };
    if (body == "PSRCI,R,Info") {
      add("PSRCI,A,Device,RemoteStick");
      add("PSRCI,A,Version,2.1");
      add("PSRCI,A,Layout,1,Glider");
      add("PSRCI,A,Layout,2,Map");
      add("PSRCI,A,Ready");
    } else if (body == "PSRCI,R,Settings") {
      add("PSRCS,A,DblClick,350");
      add("PSRCS,A,LongPress,900");
      add("PSRCS,A,MouseStep,4");
      add("PSRCS,A,Layout,7");
      add("PSRCS,A,Ready");
    } else if (body == "PSRCC,S,Reboot") {
      rebooted = true;
    }
    return reply;
  }
};

/** The stick behind a link that can be pulled and plugged in again. */
struct PluggableStick {
  const std::string path;
  Stick stick;
  std::unique_ptr<DevicePeer::Pty> pty;
  std::unique_ptr<DevicePeer::LinePeer> peer;

  explicit PluggableStick(std::string _path) :path(std::move(_path)) {
    Plug();
  }

  void Plug() {
    pty = std::make_unique<DevicePeer::Pty>(path);
    peer = std::make_unique<DevicePeer::LinePeer>(
      *pty, [this](std::string_view line) { return stick.Answer(line); });
  }

  void Pull() {
    peer.reset();
    pty.reset();
  }

  bool Received(std::string_view body) const {
    for (const auto &line : peer->GetLines())
      if (Body(line) == body)
        return true;
    return false;
  }
};

ManageRemoteWidget *
TopStickWidget()
{
  auto *dialog = E2E::TopDialog();
  return dialog != nullptr
    ? dynamic_cast<ManageRemoteWidget *>(&dialog->GetWidget()) : nullptr;
}

bool
SlotBorrowed(E2E::Program &program)
{
  bool borrowed = true;
  program.OnUI([&]{ borrowed = (*backend_components->devices)[1].IsBorrowed(); });
  return borrowed;
}

} // namespace

TEST(ProgramDivAre, ManageShowsLayoutsSavesAndReboots)
{
  E2E::Program program;
  const std::string link =
    (std::filesystem::path{program.DataPath()} / "ttyStick").string();
  PluggableStick device{link};

  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", link);
  program.Profile("Port2BaudRate", "115200");
  program.Profile("DeviceB", "RemoteStick");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(E2E::WaitForSlot(program, 1)) << program.Log();

  ASSERT_TRUE(program.Post([]{
    ShowManageDialogByDriver((*backend_components->devices)[1]);
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "DivAre Remote Stick";
  }, 20s)) << program.Log();

  /* its two layouts and the unlisted current one */
  std::vector<std::string> choices;
  unsigned selected = 0;
  bool timing_shown = false, name_shown = false;
  program.OnUI([&]{
    auto *w = TopStickWidget();
    if (w == nullptr)
      return;
    auto &df = static_cast<DataFieldEnum &>(
      w->GetDataField(ManageRemoteWidget::KEY_CONFIGURATION));
    for (std::size_t i = 0; i < df.Count(); ++i)
      choices.push_back(df[i].GetDisplayString());
    selected = df.GetValue();
    timing_shown = w->GetRow(ManageRemoteWidget::DOUBLE_CLICK).available;
    name_shown = w->GetRow(ManageRemoteWidget::DEVICE_NAME).available;
  });
  const std::vector<std::string> expected{"Glider", "Map", "Layout 7"};
  EXPECT_EQ(choices, expected);
  EXPECT_EQ(selected, 7u);
  EXPECT_TRUE(timing_shown);
  EXPECT_TRUE(name_shown);

  /* a longer double click, then OK: only that goes out */
  program.OnUI([&]{
    auto *w = TopStickWidget();
    ASSERT_NE(w, nullptr);
    w->LoadValue(ManageRemoteWidget::DOUBLE_CLICK, 400);
    E2E::TopDialog()->SetModalResult(2);
  });
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return device.Received("PSRCS,S,DblClick,400") && !SlotBorrowed(program);
  }, 10s)) << program.Log();
  EXPECT_FALSE(device.Received("PSRCS,S,Layout,7"));
  EXPECT_FALSE(device.Received("PSRCS,S,LongPress,900"));

  /* the reboot: the line drops and comes back, the dialog reads the
     stick again */
  ASSERT_TRUE(E2E::WaitForSlot(program, 1)) << program.Log();
  ASSERT_TRUE(program.Post([]{
    ShowManageDialogByDriver((*backend_components->devices)[1]);
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "DivAre Remote Stick";
  }, 20s)) << program.Log();
  ASSERT_TRUE(program.Post([]{
    if (auto *w = TopStickWidget())
      w->RebootDevice();
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return device.stick.rebooted.load();
  }, 10s)) << program.Log();
  device.Pull();
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return program.Log().find("RebootStick: disconnect seen") !=
      std::string::npos;
  }, 10s)) << program.Log();
  device.Plug();
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return program.Log().find("RebootStick: reborrow ok") != std::string::npos
      && device.Received("PSRCI,R,Info");
  }, 30s)) << program.Log();
  EXPECT_NE(program.Log().find("RebootStick: reconnect seen, state READY"),
            std::string::npos);

  /* back in the dialog, with the slot borrowed again until it closes */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "DivAre Remote Stick";
  }, 10s)) << program.Log();
  EXPECT_TRUE(SlotBorrowed(program));
  program.OnUI([&]{
    if (auto *dialog = E2E::TopDialog())
      dialog->SetModalResult(3);
  });
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return !SlotBorrowed(program);
  }, 10s)) << program.Log();

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramDivAre, SilentStickShowsItsDialogWithoutRows)
{
  DevicePeer::Pty pty;
  DevicePeer::LinePeer peer{pty, [](std::string_view) { return std::string{}; }};

  E2E::Program program;
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "115200");
  program.Profile("DeviceB", "RemoteStick");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(E2E::WaitForSlot(program, 1)) << program.Log();

  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(program.Post([]{
    ShowManageDialogByDriver((*backend_components->devices)[1]);
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "DivAre Remote Stick";
  }, 20s)) << program.Log();
  /* both questions waited their 0.8 s */
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1600ms);

  std::vector<bool> available;
  program.OnUI([&]{
    if (auto *w = TopStickWidget())
      for (unsigned i = 0; i < ManageRemoteWidget::REBOOT; ++i)
        available.push_back(w->GetRow(i).available);
  });
  EXPECT_EQ(available, std::vector<bool>(ManageRemoteWidget::REBOOT, false));
  EXPECT_TRUE(peer.HasLine(E2E::WithChecksum("PSRCI,R,Info")));
  EXPECT_TRUE(peer.HasLine(E2E::WithChecksum("PSRCI,R,Settings")));

  /* OK without a change writes nothing */
  program.OnUI([&]{
    if (auto *dialog = E2E::TopDialog())
      dialog->SetModalResult(2);
  });
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return !SlotBorrowed(program);
  }, 10s)) << program.Log();
  for (const auto &line : peer.GetLines())
    EXPECT_FALSE(line.starts_with("$PSRCS,S,")) << line;

  EXPECT_EQ(program.Stop(), 0);
}
