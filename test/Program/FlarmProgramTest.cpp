// A FLARM on a serial line, a FLARM Hub on the loop-back network and a
// GDL90 receiver on UDP, each in the running program.

#include "support/FakeHttpServer.hpp"
#include "support/DeviceSlots.hpp"
#include "support/ProgramHarness.hpp"
#include "DeviceDriver/CRC16.hpp"
#include "DeviceDriver/FlightDownload.hpp"
#include "DeviceDriver/GDL90.hpp"
#include "DeviceDriver/ManageDialogs.hpp"
#include "DeviceDriver/FLARM/FlarmDevice.hpp"
#include "DeviceDriver/FLARM/ManageFLARM.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Progress/ProgressDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Window/SingleWindow.hpp"
#include "DeviceDriver/Peer/FlarmPeerThread.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "Device/Descriptor/DeviceBorrowGuard.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

using namespace std::chrono_literals;

namespace {

using E2E::RunDownload;
using E2E::WaitForSlot;

NMEAInfo
ReadBasic(E2E::Program &program)
{
  NMEAInfo basic;
  basic.Reset();
  program.OnUI([&]{ basic = GetUIBlackboard().Basic(); });
  return basic;
}

std::string
ReadFile(const std::filesystem::path &path)
{
  std::ifstream in{path, std::ios::binary};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string
MakeIgc()
{
  std::string igc = "AFLA0AB:1\nHFDTE010524\n";
  for (unsigned i = 0; i < 500; ++i) {
    char line[64];
    std::snprintf(line, sizeof(line), "B10%02u%02u4730000N00815000EA0100001000\n",
                  (i / 60) % 60, i % 60);
    igc += line;
  }
  return igc;
}

} // namespace

TEST(ProgramFlarm, PowerFlarmOnAPty)
{
  DevicePeer::Pty pty;
  DevicePeer::FlarmEmulator emulator;
  emulator.config["DEVTYPE"] = "PowerFLARM-Core";
  const std::string igc = MakeIgc();
  emulator.flights.push_back({"2024-05-01|10:00:00|00:08:20|x", igc});
  DevicePeer::FlarmPeerThread peer{pty.GetMaster(), emulator};

  E2E::Program program;
  /* the log book off: the stored file stays where the test looks */
  program.Profile("EnableFlightLogger", "0");
  program.ProfileUtc();
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "115200");
  program.Profile("DeviceB", "FLARM");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(WaitForSlot(program, 1)) << program.Log();

  /* identified at link-up */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return ReadBasic(program).flarm.identity.radio_id.GetValue() == 0xDD1234;
  }, 20s)) << program.Log();
  EXPECT_STREQ(ReadBasic(program).flarm.identity.device_type.c_str(),
               "PowerFLARM-Core");

  /* the recorded traffic reaches the traffic list */
  std::vector<std::string> lines;
  {
    std::ifstream in{ZEPLOR_SHARED_DATA_DIR "/nmea/PowerMouse_Simulation_S1.txt"};
    std::string line;
    while (std::getline(in, line))
      if (!line.empty())
        lines.push_back(line.back() == '\r' ? line + "\n" : line + "\r\n");
  }
  ASSERT_FALSE(lines.empty());
  std::size_t next = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    for (unsigned i = 0; i < 12; ++i)
      peer.Send(lines[next++ % lines.size()]);
    const auto basic = ReadBasic(program);
    return basic.flarm.traffic.FindTraffic(FlarmId{0x123456}) != nullptr;
  }, 20s)) << program.Log();

  /* the manage dialog asks for the identity while the slot is reserved;
     closing it releases the slot */
  ASSERT_TRUE(program.Post([&program]{
    ShowManageDialogByDriver((*backend_components->devices)[1]);
  }));
  const auto asked = [&](const char *name) {
    const auto log = emulator.GetReadLog();
    return std::find(log.begin(), log.end(), name) != log.end();
  };
  EXPECT_TRUE(E2E::Program::WaitFor([&]{ return asked("CAP"); }, 20s));
  bool borrowed = false;
  program.OnUI([&]{ borrowed = (*backend_components->devices)[1].IsBorrowed(); });
  EXPECT_TRUE(borrowed);
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.Key(SDLK_ESCAPE);
    bool busy = true;
    program.OnUI([&]{ busy = (*backend_components->devices)[1].IsBorrowed(); });
    return !busy;
  }, 20s));

  /* quiet line, then the download */
  std::this_thread::sleep_for(300ms);
  const auto boxes = RunDownload(program, 1);
  ASSERT_EQ(boxes.size(), 1u) << program.Log();
  EXPECT_EQ(boxes[0], "Do you want to download another flight?");

  const auto path = std::filesystem::path{program.DataPath()} / "igc" /
    "2024-05-01-FLA-0AB-01.igc";
  EXPECT_EQ(ReadFile(path), igc) << program.Log();
  EXPECT_FALSE(std::filesystem::exists(path.parent_path() / "temp.igc"));

  /* back to NMEA afterwards */
  EXPECT_TRUE(E2E::Program::WaitFor([&]{ return !emulator.IsBinary(); }, 10s));

  /* an empty logger, and a unit that refuses the binary protocol */
  emulator.ClearFlights();
  ASSERT_TRUE(WaitForSlot(program, 1));
  EXPECT_EQ(RunDownload(program, 1),
            (std::vector<std::string>{"Logger is empty."}));
  emulator.SetRefuseBinary(true);
  ASSERT_TRUE(WaitForSlot(program, 1));
  EXPECT_EQ(RunDownload(program, 1),
            (std::vector<std::string>{"Failed to download flight list."}));

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramFlarm, HubDeliversAFlight)
{
  FakeHttpServer hub;
  const std::string igc = MakeIgc();
  hub.Route("/api/info", {.body = "{}"});
  hub.Route("/api/flarm/igc", {.body = R"([
    {"index": -1, "timestamp": "2024-05-01T09:00:00", "duration": "01:00:00"},
    {"index": 4, "timestamp": "2024-05-01T10:00:00Z", "duration": "00:08:20"}])"});
  hub.Route("/api/flarm/igc/4", {.body = igc});
  hub.Route("/api/transfer/progress", {.body = R"({"total": 10, "loaded": 5})"});

  DevicePeer::Pty pty;
  DevicePeer::FlarmEmulator emulator;
  emulator.config["DEVTYPE"] = "FLARM Flex";
  DevicePeer::FlarmPeerThread peer{pty.GetMaster(), emulator};

  E2E::Program program;
  /* the log book off: the stored file stays where the test looks */
  program.Profile("EnableFlightLogger", "0");
  program.ProfileUtc();
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "115200");
  program.Profile("DeviceB", "FLARM");
  program.Profile("FlarmHubAddress", "127.0.0.1:" + std::to_string(hub.GetPort()));
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(WaitForSlot(program, 1)) << program.Log();

  /* the first download is cancelled: the picker comes again */
  unsigned picks = 0, operations = 0;
  std::vector<std::string> items;
  {
    std::optional<decltype(pick_flight_to_download)::Scoped> pick;
    std::optional<decltype(run_co_operation)::Scoped> operation;
    ASSERT_TRUE(program.OnUI([&]{
      pick.emplace(pick_flight_to_download,
                   [&](const char *, const std::vector<std::string> &list,
                       unsigned selected) -> std::optional<unsigned> {
                     ++picks;
                     items = list;
                     return selected;
                   });
      operation.emplace(run_co_operation,
                        [&](const char *caption, const CoOperation &op,
                            OperationEnvironment &env) -> std::optional<bool> {
                          /* the list, then the first download */
                          if (++operations == 2)
                            return std::nullopt;
                          return RunCoOperationWaiting(caption, op, env);
                        });
    }));

    const auto boxes = RunDownload(program, 1, true);
    program.OnUI([&]{
      operation.reset();
      pick.reset();
    });
    ASSERT_EQ(boxes.size(), 1u) << program.Log();
  }
  EXPECT_EQ(picks, 2u);
  EXPECT_EQ(items, (std::vector<std::string>{"2024/05/01 10:00-10:08"}));

  const auto path = std::filesystem::path{program.DataPath()} / "igc" /
    "2024-05-01-FLA-0AB-01.igc";
  EXPECT_EQ(ReadFile(path), igc) << program.Log();
  /* the list and the file came from the Hub, with the progress poller */
  bool listed = false, fetched = false;
  for (const auto &r : hub.GetRequests()) {
    listed |= r.target == "/api/flarm/igc";
    fetched |= r.target == "/api/flarm/igc/4";
  }
  EXPECT_TRUE(listed);
  EXPECT_TRUE(fetched);

  /* again under the program's own progress dialog on the I/O loop */
  std::filesystem::remove(path);
  ASSERT_TRUE(WaitForSlot(program, 1)) << program.Log();
  const auto under_dialog = RunDownload(program, 1);
  ASSERT_EQ(under_dialog.size(), 1u) << program.Log();
  EXPECT_EQ(ReadFile(path), igc) << program.Log();

  /* no Hub at the address: the Wi-Fi hint */
  hub.Stop();
  ASSERT_TRUE(WaitForSlot(program, 1)) << program.Log();
  const auto again = RunDownload(program, 1);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], "Connect to the device Wi-Fi to download flights from this FLARM.");

  EXPECT_EQ(program.Stop(), 0);
}

namespace {

void
SendDatagram(unsigned port, const std::vector<std::uint8_t> &data)
{
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  sendto(fd, data.data(), data.size(), 0,
         reinterpret_cast<sockaddr *>(&a), sizeof(a));
  close(fd);
}

std::vector<std::uint8_t>
Ownship(double lat, double lon, unsigned knots)
{
  std::vector<std::uint8_t> p(27, 0);
  const auto put24 = [&](std::size_t i, double deg) {
    const auto v = std::uint32_t(std::int32_t(std::lround(deg / (180. / (1 << 23)))));
    p[i] = std::uint8_t(v >> 16);
    p[i + 1] = std::uint8_t(v >> 8);
    p[i + 2] = std::uint8_t(v);
  };
  p[1] = 0xAB;
  put24(4, lat);
  put24(7, lon);
  /* 3000 ft, track valid */
  p[10] = 0x10;
  p[11] = 0x01;
  p[13] = std::uint8_t(knots >> 4);
  p[14] = std::uint8_t((knots & 0x0F) << 4);
  p[16] = 64;
  return EncodeGDL90Frame(10, p);
}

} // namespace

TEST(ProgramFlarm, GDL90OwnshipOnUdp)
{
  const unsigned udp_port = E2E::FreeLoopbackPort(SOCK_DGRAM);

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("Port3Type", "udp_listener");
  program.Profile("Port3TCPPort", std::to_string(udp_port));
  program.Profile("DeviceC", "GDL90");
  /* the first box shows the ground speed in knots */
  program.Profile("InfoBoxPanel1Box0", "6");
  program.Profile("SpeedUnit", "5");
  ASSERT_TRUE(program.Start());

  const std::vector<std::uint8_t> heartbeat{0x7E, 0x00, 0x81, 0x41, 0xDB, 0xD0,
                                            0x08, 0x02, 0xB3, 0x8B, 0x7E};
  double lat = 47.25;
  const auto feed = [&]{
    std::vector<std::uint8_t> datagram = heartbeat;
    const auto frame = Ownship(lat, 8.5, 120);
    datagram.insert(datagram.end(), frame.begin(), frame.end());
    SendDatagram(udp_port, datagram);
    lat += 0.0005;
  };

  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    feed();
    const auto basic = ReadBasic(program);
    return basic.location_available &&
      std::abs(basic.location.latitude.Degrees() - 47.25) < 0.1 &&
      std::abs(basic.location.longitude.Degrees() - 8.5) < 1e-4;
  }, 20s)) << program.Log();

  const auto basic = ReadBasic(program);
  EXPECT_NEAR(basic.ground_speed, 120 * 0.514444, 1e-3);
  EXPECT_TRUE(basic.gps.real);

  std::string value;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    feed();
    program.OnUI([&]{
      if (const auto *box = InfoBoxManager::GetInfoBox(0))
        value = std::string(box->GetData().value);
    });
    return value.find("120") != std::string::npos;
  }, 20s)) << value;

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramFlarm, RangeEstimateDialogShowsTheGlideComputersEstimate)
{
  DevicePeer::Pty pty;
  DevicePeer::FlarmEmulator emulator;
  emulator.config["DEVTYPE"] = "FLARM";
  emulator.config["RANGE"] = "65535";
  DevicePeer::FlarmPeerThread peer{pty.GetMaster(), emulator};

  E2E::Program program;
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "115200");
  program.Profile("DeviceB", "FLARM");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(WaitForSlot(program, 1)) << program.Log();

  /* an estimate as the glide computer keeps it: one sector of 60
     contacts at 2.5 km straight ahead, short of the 2 nm minimum */
  program.OnUI([&]{
    FlarmRangeStore &store =
      backend_components->glide_computer->GetFlarmRangeStore();
    const std::lock_guard lock{store.mutex};
    store.estimate.sectors[0].total = 60;
    store.estimate.sectors[0].bins[10] = 60;
    store.estimate.sectors[0].max_range = 2700;
  });

  /* as the FLARM management opens it for a classic unit */
  ASSERT_TRUE(program.Post([]{
    DeviceDescriptor &slot = (*backend_components->devices)[1];
    if (!slot.Reserve())
      return;
    NullOperationEnvironment env;
    const DeviceBorrowGuard guard{slot, env};
    if (auto *flarm = dynamic_cast<FlarmDevice *>(slot.GetDevice()))
      show_flarm_range_estimate_dialog(*flarm);
  }));

  /* the rows: contacts, one short sector of one reliable, unlimited */
  const auto row_texts = [&]{
    std::vector<std::string> texts;
    program.OnUI([&]{
      auto *main = UIGlobals::GetMainWindow();
      auto *dialog = main != nullptr
        ? dynamic_cast<WidgetDialog *>(main->GetTopDialog()) : nullptr;
      if (dialog == nullptr || dialog->GetCaption() != "FLARM range estimate")
        return;
      auto &form = static_cast<RowFormWidget &>(dialog->GetWidget());
      for (unsigned i = 0; i < 4; ++i)
        texts.emplace_back(form.GetControl(i).GetText());
    });
    return texts;
  };
  std::vector<std::string> texts;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    texts = row_texts();
    return !texts.empty() && texts[3] == "Unlimited";
  }, 20s)) << program.Log();
  EXPECT_EQ(texts[0], "60");
  EXPECT_EQ(texts[1], "");
  EXPECT_EQ(texts[2], "1 / 1");

  program.Key(SDLK_ESCAPE);
  EXPECT_TRUE(E2E::Program::WaitFor([&]{ return row_texts().empty(); }, 10s));
  EXPECT_EQ(program.Stop(), 0);
}

/* A FLARM that never sends its range statistics: the request runs under
   the progress dialog, whose Cancel ends it while the screen keeps
   answering, and the range dialog then shows without data. */
TEST(ProgramFlarm, SilentRangeRequestCanBeCancelled)
{
  DevicePeer::Pty pty;
  DevicePeer::FlarmEmulator emulator;
  emulator.config["DEVTYPE"] = "FLARM";
  DevicePeer::FlarmPeerThread peer{pty.GetMaster(), emulator};

  E2E::Program program;
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "115200");
  program.Profile("DeviceB", "FLARM");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(WaitForSlot(program, 1)) << program.Log();

  ASSERT_TRUE(program.Post([]{
    DeviceDescriptor &slot = (*backend_components->devices)[1];
    if (!slot.Reserve())
      return;
    NullOperationEnvironment env;
    const DeviceBorrowGuard guard{slot, env};
    if (auto *flarm = dynamic_cast<FlarmDevice *>(slot.GetDevice()))
      show_flarm_range_statistics_dialog(*flarm);
  }));

  /* the Cancel button of the progress dialog, in main-window pixels */
  std::optional<PixelPoint> cancel;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      auto *main = UIGlobals::GetMainWindow();
      auto *progress = main != nullptr
        ? dynamic_cast<ProgressDialog *>(main->GetTopDialog()) : nullptr;
      if (progress == nullptr || progress->GetCancelButton() == nullptr)
        return;
      cancel = E2E::CentreOf(*progress->GetCancelButton());
    });
    return cancel.has_value();
  }, 10s)) << program.Log();

  /* the UI thread still answers while the FLARM is silent */
  EXPECT_TRUE(program.OnUI([]{}));
  program.Click(*cancel);

  const auto top_caption = [&]{
    std::string caption;
    program.OnUI([&]{
      auto *main = UIGlobals::GetMainWindow();
      auto *dialog = main != nullptr
        ? dynamic_cast<WidgetDialog *>(main->GetTopDialog()) : nullptr;
      if (dialog != nullptr)
        caption = dialog->GetCaption();
    });
    return caption;
  };
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return top_caption() == "FLARM range";
  }, 20s)) << program.Log();

  program.Key(SDLK_ESCAPE);
  EXPECT_TRUE(E2E::Program::WaitFor([&]{ return top_caption().empty(); }, 10s));
  EXPECT_EQ(program.Stop(), 0);
}
