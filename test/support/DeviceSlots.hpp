#pragma once

#include "support/ProgramHarness.hpp"
#include "Device/Descriptor/DeviceBorrowGuard.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "DeviceDriver/FlightDownload.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Shell/Components.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace E2E {

/** Waits until device slot @p index has its port open and is idle (the
    device manager opens it at its first tick). */
inline bool
WaitForSlot(Program &program, unsigned index)
{
  using namespace std::chrono_literals;
  return Program::WaitFor([&]{
    bool open = false;
    program.OnUI([&]{
      if (backend_components != nullptr && backend_components->devices) {
        const auto &slot = (*backend_components->devices)[index];
        open = slot.GetPortStatus() == PortStatus::Ready && !slot.IsOccupied();
      }
    });
    return open;
  }, 20s);
}

/**
 * Runs the interactive download on slot @p index as the device list
 * does: reserved, borrowed, with message boxes answered No and recorded.
 * The flight picker (a modal list in the program, which would wait for
 * a key inside this call) takes the flight it preselects, as "Select"
 * does, unless @p own_picker says the test installed its own answer.
 * Returns the texts of the boxes shown.
 */
inline std::vector<std::string>
RunDownload(Program &program, unsigned index, bool own_picker = false)
{
  std::vector<std::string> boxes;
  program.OnUI([&]{
    decltype(show_message_box)::Scoped answer{
      show_message_box, [&](const char *text, const char *, unsigned) {
        boxes.emplace_back(text);
        return 0;
      }};

    std::optional<decltype(pick_flight_to_download)::Scoped> pick;
    if (!own_picker)
      pick.emplace(pick_flight_to_download,
                   [](const char *, const std::vector<std::string> &items,
                      unsigned selected) -> std::optional<unsigned> {
                     if (selected < items.size())
                       return selected;
                     return std::nullopt;
                   });

    DeviceDescriptor &slot = (*backend_components->devices)[index];
    if (!slot.Reserve()) {
      boxes.emplace_back("not reserved");
      return;
    }

    NullOperationEnvironment env;
    const DeviceBorrowGuard guard{slot, env};
    run_interactive_flight_download(slot, env);
  });
  return boxes;
}

} // namespace E2E
