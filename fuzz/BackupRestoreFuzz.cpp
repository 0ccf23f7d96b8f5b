/*
 * A backup archive restored into an empty data folder, as the backup
 * manager does it.  Whatever the archive holds, nothing may appear
 * beside the data folder: that would be a write outside it.
 */

#include "FuzzSupport.hpp"
#include "Storage/Backup.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  namespace fs = std::filesystem;
  const fs::path root = Fuzz::TempDirectory() + "/restore";
  const fs::path data_dir = root / "data";
  fs::remove_all(root);
  fs::create_directories(data_dir);

  MemoryReader reader{data, size};
  QuietOperationEnvironment env;
  unsigned restored = 0, failed = 0;
  std::string error;
  try {
    RestoreBackup(reader, Path{data_dir.c_str()}, [](std::string_view){ return true; },
                  env, restored, failed, error);
  } catch (...) {
  }

  for (const auto &entry : fs::directory_iterator{root})
    if (entry.path() != data_dir)
      std::abort();
  return 0;
}
