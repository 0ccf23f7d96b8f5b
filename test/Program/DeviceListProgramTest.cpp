// The device list, the port monitor and the flight picker in the running
// program, with slot A on a pseudo-terminal.

#include "support/DeviceSlots.hpp"
#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "Dialogs/Device/DeviceEditWidget.hpp"
#include "Dialogs/Device/DeviceListWidget.hpp"
#include "Dialogs/Device/PortMonitor.hpp"
#include "Dialogs/Device/PortPicker.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Forms/Markdown/Links.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "DeviceDriver/FlightDownload.hpp"
#include "Device/Serial/SerialPortDetection.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Controls/TerminalWindow.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;
using E2E::ClickButton;

bool
WaitForCaption(E2E::Program &program, const std::string &caption)
{
  return E2E::Program::WaitFor([&]{ return TopCaption(program) == caption; },
                               20s);
}

bool
WaitForCaptionPrefix(E2E::Program &program, const std::string &prefix)
{
  return E2E::Program::WaitFor([&]{
    return TopCaption(program).starts_with(prefix);
  }, 20s);
}

struct ButtonState {
  bool found = false, enabled = false;
};

ButtonState
ReadButton(E2E::Program &program, const std::string &caption)
{
  ButtonState s;
  program.OnUI([&]{
    auto *d = TopDialog();
    if (d == nullptr)
      return;
    auto &panel = d->GetButtonPanel();
    for (unsigned i = 0; i < panel.GetCount(); ++i) {
      Button &b = panel.GetButton(i);
      if (static_cast<const TextButtonRenderer &>(b.GetRenderer()).GetCaption() == caption) {
        s.found = true;
        s.enabled = b.IsEnabled();
      }
    }
  });
  return s;
}

/** Row 0 of the open device list: title and second line. */
std::string
ReadFirstRow(E2E::Program &program)
{
  std::string text;
  program.OnUI([&]{
    auto *d = TopDialog();
    auto *list = d != nullptr
      ? dynamic_cast<DeviceListWidget *>(&d->GetWidget())
      : nullptr;
    if (list == nullptr || list->GetRowCount() == 0)
      return;
    const auto c = list->GetRowContent(0);
    text = c.title + " | " + c.status;
    for (const auto &i : c.items)
      text += i.text + (i.bold ? "*" : "") + ";";
  });
  return text;
}

/** The text of the open port monitor, rows joined by "\n", trailing
    spaces cut. */
std::string
ReadTerminal(E2E::Program &program)
{
  std::string text;
  program.OnUI([&]{
    auto *d = TopDialog();
    if (d == nullptr || !d->GetCaption().starts_with("Port monitor"))
      return;
    auto &w = static_cast<WindowWidget &>(d->GetWidget());
    const auto &grid = static_cast<TerminalWindow &>(w.GetWindow()).GetGrid();
    for (unsigned r = 0; r < grid.GetRows(); ++r) {
      std::string row{grid.GetRow(r)};
      row.erase(row.find_last_not_of(' ') + 1);
      if (!text.empty() || !row.empty())
        text += row + "\n";
    }
  });
  return text;
}

std::string
Fix(unsigned second)
{
  E2E::IgcFix fix{11 * 3600 + second, 47.5, 8.25, 800, 800, true};
  const auto s = E2E::FixSentences(fix, nullptr, "180526");
  return s[0] + "\r\n" + s[1] + "\r\n";
}

void
OpenDeviceList(E2E::Program &program)
{
  program.Post([]{ InputEvents::FindEventHandler("Device")("list"); });
}

} // namespace

TEST(ProgramDeviceList, SlotOnAPty)
{
  DevicePeer::Pty pty;

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("PortType", "serial");
  program.Profile("PortPath", pty.GetSlavePath());
  program.Profile("PortBaudRate", "9600");
  program.Profile("DeviceA", "Generic");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(E2E::WaitForSlot(program, 0)) << program.Log();

  /* the "Device" event opens the list; NMEA from the pty makes the slot
     alive with its own GPS fix */
  OpenDeviceList(program);
  ASSERT_TRUE(WaitForCaption(program, "Devices")) << program.Log();
  const std::string title = std::string{"A: Generic on "} + pty.GetSlavePath();
  unsigned second = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    pty.Send(Fix(second++));
    return ReadFirstRow(program).starts_with(title + " | GPS fix*;");
  }, 20s)) << ReadFirstRow(program) << "\n" << program.Log();

  EXPECT_TRUE(ReadButton(program, "Reconnect").enabled);
  EXPECT_TRUE(ReadButton(program, "Monitor").enabled);
  EXPECT_FALSE(ReadButton(program, "Flight download").enabled);
  EXPECT_TRUE(ReadButton(program, "Disable").found);

  /* a reserved slot is not reconnected */
  std::vector<std::string> boxes;
  program.OnUI([&]{ (*backend_components->devices)[0].Reserve(); });
  {
    std::optional<decltype(show_message_box)::Scoped> box;
    program.OnUI([&]{
      box.emplace(show_message_box, [&](const char *text, const char *caption,
                                        unsigned) {
        boxes.push_back(std::string{caption} + ": " + text);
        return 0;
      });
    });
    ClickButton(program, "Reconnect");
    EXPECT_TRUE(E2E::Program::WaitFor([&]{
      bool any = false;
      program.OnUI([&]{ any = !boxes.empty(); });
      return any;
    }, 10s));
    program.OnUI([&]{
      box.reset();
      (*backend_components->devices)[0].Release();
    });
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"Reconnect: Device is occupied"}));

  /* Reconnect: closed at once, greyed while the reopen waits, open again
     after it */
  ClickButton(program, "Reconnect");
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    bool pending = false;
    program.OnUI([&]{
      pending = (*backend_components->devices)[0].IsReopenPending();
    });
    return pending;
  }, 10s));
  EXPECT_FALSE(ReadButton(program, "Reconnect").enabled);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool open = false;
    program.OnUI([&]{
      const auto &d = (*backend_components->devices)[0];
      open = !d.IsReopenPending() && d.GetPortStatus() == PortStatus::Ready;
    });
    return open;
  }, 20s)) << program.Log();
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return ReadButton(program, "Reconnect").enabled;
  }, 10s));

  /* the monitor shows the bytes written to the pty */
  ClickButton(program, "Monitor");
  ASSERT_TRUE(WaitForCaption(program, std::string{"Port monitor: "} +
                             pty.GetSlavePath())) << TopCaption(program);
  ClickButton(program, "Clear");
  ASSERT_TRUE(pty.Send("HELLO\r\nW\x01RLD\n"));
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return ReadTerminal(program).find("HELLO\nW.RLD\n") != std::string::npos;
  }, 10s)) << ReadTerminal(program);

  /* paused: nothing more; resumed: only what comes afterwards */
  ClickButton(program, "Pause");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return ReadButton(program, "Resume").found;
  }, 10s));
  ASSERT_TRUE(pty.Send("LOST\n"));
  std::this_thread::sleep_for(500ms);
  ClickButton(program, "Resume");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return ReadButton(program, "Pause").found;
  }, 10s));
  ASSERT_TRUE(pty.Send("NEW\n"));
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return ReadTerminal(program).find("NEW\n") != std::string::npos;
  }, 10s)) << ReadTerminal(program);
  EXPECT_EQ(ReadTerminal(program).find("LOST"), std::string::npos);

  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(WaitForCaption(program, "Devices")) << TopCaption(program);

  /* Edit: slot A moves to another pty; the configuration is written and
     the slot opens there */
  DevicePeer::Pty other;
  ClickButton(program, "Edit");
  ASSERT_TRUE(WaitForCaption(program, "Edit device")) << TopCaption(program);
  program.OnUI([&]{
    auto &form = static_cast<DeviceEditWidget &>(TopDialog()->GetWidget());
    auto &port = static_cast<DataFieldEnum &>(form.GetDataField(PORT));
    DeviceConfig moved = GetDeviceConfigs()[0];
    moved.path = other.GetSlavePath();
    FillPorts(port, moved, GetDeviceConfigs(), SerialPortDetection{});
    form.GetControl(PORT).RefreshDisplay();
  });
  ClickButton(program, "OK");
  ASSERT_TRUE(WaitForCaption(program, "Devices")) << TopCaption(program);
  std::string stored;
  program.OnUI([&]{ stored = GetDeviceConfigs()[0].path.c_str(); });
  EXPECT_EQ(stored, other.GetSlavePath());
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool open = false;
    program.OnUI([&]{
      const auto &d = (*backend_components->devices)[0];
      open = d.GetPortStatus() == PortStatus::Ready &&
        std::string_view{d.GetConfig().path.c_str()} == other.GetSlavePath();
    });
    return open;
  }, 20s)) << program.Log();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    other.Send(Fix(second++));
    return ReadFirstRow(program).starts_with(std::string{"A: Generic on "} +
                                             other.GetSlavePath() + " | GPS fix*;");
  }, 20s)) << ReadFirstRow(program);

  program.Key(SDLK_ESCAPE);
  EXPECT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); },
                                    10s));

  /* the "config/devices" link opens the same list */
  program.Post([]{ handle_internal_link("zeplor://config/devices"); });
  ASSERT_TRUE(WaitForCaption(program, "Devices")) << program.Log();
  program.Key(SDLK_ESCAPE);
  EXPECT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); },
                                    10s));

  /* the flight picker of the download is a list: Down, then Return */
  std::atomic<int> picked{-2};
  program.Post([&picked]{
    const auto choice = pick_flight_to_download(
      "Download flight", {"2024/05/01 10:00-10:08", "2024/05/02 11:00-12:00",
                          "2024/05/03 09:00-09:30"}, 1);
    picked = choice ? int(*choice) : -1;
  });
  ASSERT_TRUE(WaitForCaption(program, "Download flight")) << TopCaption(program);
  program.Key(SDLK_DOWN);
  program.Key(SDLK_RETURN);
  EXPECT_TRUE(E2E::Program::WaitFor([&]{ return picked != -2; }, 10s));
  EXPECT_EQ(picked, 2);

  EXPECT_EQ(program.Stop(), 0);
}

/* Opening a configured slot in the editor shows its port, baud rate (or
   address) and driver, as the rows' value boxes draw them. */
TEST(ProgramDeviceList, EditorShowsTheConfiguration)
{
  DevicePeer::Pty pty;

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("PortType", "serial");
  program.Profile("PortPath", pty.GetSlavePath());
  program.Profile("PortBaudRate", "19200");
  program.Profile("DeviceA", "Vega");
  program.Profile("Port2Type", "tcp_client");
  program.Profile("Port2IPAddress", "127.0.0.1");
  program.Profile("Port2TCPPort", "2000");
  program.Profile("DeviceB", "LX");
  ASSERT_TRUE(program.Start()) << program.Log();

  OpenDeviceList(program);
  ASSERT_TRUE(WaitForCaption(program, "Devices")) << program.Log();

  struct Shown {
    std::string text;
    bool visible = false;
  };
  const auto read_rows = [&]{
    std::array<Shown, NUM_DEVICE_EDIT_ROWS> rows;
    program.OnUI([&]{
      auto *d = TopDialog();
      auto *form = d != nullptr
        ? dynamic_cast<DeviceEditWidget *>(&d->GetWidget())
        : nullptr;
      if (form == nullptr)
        return;
      for (unsigned i = 0; i < NUM_DEVICE_EDIT_ROWS; ++i) {
        const auto &control = form->GetControl(i);
        rows[i] = {control.GetText(), control.IsVisible()};
      }
    });
    return rows;
  };
  const auto edit_row = [&](unsigned row) {
    program.OnUI([&]{
      auto &list = static_cast<DeviceListWidget &>(TopDialog()->GetWidget());
      list.GetList().SetCursorIndex(row);
    });
    ClickButton(program, "Edit");
    return WaitForCaption(program, "Edit device");
  };

  struct Expected {
    unsigned row;
    /** null: not looked at */
    const char *text;
    bool visible;
  };
  const auto check = [&](const char *name, std::initializer_list<Expected> expected) {
    const auto rows = read_rows();
    for (const auto &e : expected) {
      if (e.text != nullptr) {
        EXPECT_EQ(rows[e.row].text, e.text) << name << " row " << e.row;
      }
      EXPECT_EQ(rows[e.row].visible, e.visible) << name << " row " << e.row;
    }
  };

  ASSERT_TRUE(edit_row(0)) << TopCaption(program);
  check("serial", {
      {PORT, pty.GetSlavePath(), true},
      {BAUD_RATE, "19200", true},
      {DRIVER, "Vega", true},
      {IP_ADDRESS, nullptr, false},
    });
  ClickButton(program, "Cancel");
  ASSERT_TRUE(WaitForCaption(program, "Devices")) << TopCaption(program);

  ASSERT_TRUE(edit_row(1)) << TopCaption(program);
  check("TCP client", {
      {PORT, "TCP client", true},
      {IP_ADDRESS, "127.0.0.1", true},
      {TCP_PORT, "2000", true},
      {DRIVER, "LXNAV", true},
      {BAUD_RATE, nullptr, false},
    });
  ClickButton(program, "Cancel");
  ASSERT_TRUE(WaitForCaption(program, "Devices")) << TopCaption(program);

  /* cancelled: nothing stored */
  std::string path, driver;
  program.OnUI([&]{
    path = GetDeviceConfigs()[0].path.c_str();
    driver = GetDeviceConfigs()[1].driver_name.c_str();
  });
  EXPECT_EQ(path, std::string{pty.GetSlavePath()});
  EXPECT_EQ(driver, "LX");

  program.Key(SDLK_ESCAPE);
  EXPECT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); },
                                    10s));
  EXPECT_EQ(program.Stop(), 0);
}

/* Data pours in while the monitor pauses, resumes and closes: no chunk
   reaches a freed bridge (AddressSanitizer watches). */
TEST(ProgramDeviceList, MonitorUnderLoad)
{
  DevicePeer::Pty pty;

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("PortType", "serial");
  program.Profile("PortPath", pty.GetSlavePath());
  program.Profile("PortBaudRate", "9600");
  program.Profile("DeviceA", "Generic");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(E2E::WaitForSlot(program, 0)) << program.Log();

  std::atomic_bool stop{false};
  std::thread writer{[&]{
    static constexpr char line[] = "$PFOO,1,2,3*00\r\n";
    while (!stop) {
      if (write(pty.GetMaster(), line, sizeof(line) - 1) < 0)
        std::this_thread::sleep_for(1ms);
    }
  }};

  for (unsigned round = 0; round < 3; ++round) {
    program.Post([]{ ShowPortMonitor((*backend_components->devices)[0]); });
    ASSERT_TRUE(WaitForCaptionPrefix(program, "Port monitor: "));
    EXPECT_TRUE(E2E::Program::WaitFor([&]{
      return ReadTerminal(program).find("$PFOO") != std::string::npos;
    }, 10s));
    for (unsigned i = 0; i < 4; ++i) {
      ClickButton(program, i % 2 == 0 ? "Pause" : "Resume");
      std::this_thread::sleep_for(50ms);
    }
    program.Key(SDLK_ESCAPE);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); },
                                      10s));
  }

  stop = true;
  writer.join();
  EXPECT_EQ(program.Stop(), 0);
}
