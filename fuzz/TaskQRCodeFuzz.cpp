/*
 * The text of a task QR code ("XCTSK:", "ZPL:" or "CUP:" and the task),
 * as the scanner hands it over.
 */

#include "Task/File/TaskQRCode.hpp"
#include "Task/Ordered/OrderedTask.hpp"

#include "FuzzSupport.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  try {
    DecodeTaskQRCode(Fuzz::AsText(data, size));
  } catch (...) {
  }
  if (auto task = TakePendingTask())
    task->CheckTask();
  return 0;
}
