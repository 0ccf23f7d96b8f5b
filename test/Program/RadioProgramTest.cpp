// A KRT2 radio on a serial line of the running program: the program
// tunes it, and what the radio reports becomes the program's own.

#include "support/DeviceSlots.hpp"
#include "support/ProgramHarness.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/UIGlobals.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

/** Plays the radio: acknowledges each frequency frame it gets and keeps
    it for the test. */
class KRT2Peer {
  DevicePeer::Pty &pty;
  std::atomic_bool running{true};
  std::mutex mutex;
  std::vector<std::string> frames;
  std::thread thread;

public:
  explicit KRT2Peer(DevicePeer::Pty &_pty)
    :pty(_pty), thread([this]{ Run(); }) {}

  ~KRT2Peer() noexcept {
    running = false;
    thread.join();
  }

  std::vector<std::string> GetFrames() {
    const std::lock_guard lock{mutex};
    return frames;
  }

  void Send(std::string_view bytes) {
    const std::lock_guard lock{mutex};
    pty.Send(bytes);
  }

private:
  void Run() {
    std::string input;
    while (running) {
      struct pollfd pfd{pty.GetMaster(), POLLIN, 0};
      if (poll(&pfd, 1, 50) <= 0)
        continue;
      char buffer[64];
      const ssize_t n = read(pty.GetMaster(), buffer, sizeof(buffer));
      if (n <= 0)
        continue;
      input.append(buffer, std::size_t(n));

      while (!input.empty()) {
        if (input[0] != 0x02) {
          input.erase(0, 1);
          continue;
        }
        if (input.size() < 2)
          break;
        const std::size_t length =
          input[1] == 'U' || input[1] == 'R' ? 13 : 2;
        if (input.size() < length)
          break;
        const std::lock_guard lock{mutex};
        frames.push_back(input.substr(0, length));
        input.erase(0, length);
        pty.Send("\x06");
      }
    }
  }
};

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

std::string
Frame(char kind, unsigned mhz, unsigned channel, std::string_view name)
{
  std::string f{'\x02', kind, char(mhz), char(channel)};
  f += name;
  f.push_back(char(mhz ^ channel));
  return f;
}

} // namespace

TEST(ProgramRadio, KRT2IsTunedAndReportsItsFrequencies)
{
  DevicePeer::Pty pty;
  KRT2Peer peer{pty};

  E2E::Program program;
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "9600");
  program.Profile("DeviceB", "KRT2");
  /* the first box of the cruise set shows the standby frequency */
  program.Profile("InfoBoxPanel1Box0", "116");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(E2E::WaitForSlot(program, 1)) << program.Log();

  /* the pilot sets the active frequency */
  ASSERT_TRUE(program.OnUI([]{
    SettingsActions::SetActiveFrequency(
      GetComputerSettings(), RadioFrequency::FromKiloHertz(122500), "OTTO",
      true);
  }));
  const std::string expected = Frame('U', 122, 100, "OTTO    ");
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    const auto frames = peer.GetFrames();
    return std::find(frames.begin(), frames.end(), expected) != frames.end();
  }, 10s)) << program.Log();

  /* the radio reports its standby channel */
  const std::string report = Frame('R', 121, 100, "INFO    ");
  std::string shown;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    peer.Send(report);
    unsigned raw = 0;
    std::string name;
    program.OnUI([&]{
      raw = GetComputerSettings().radio.standby_frequency.GetRaw();
      name = GetComputerSettings().radio.standby_name.c_str();
    });
    shown = ReadInfoBoxValue(program, 0);
    return raw == 21500 && name == "INFO   " &&
      shown.find("121.500") != std::string::npos;
  }, 20s)) << shown << program.Log();
}
