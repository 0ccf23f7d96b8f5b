// The first opening of a file row's list: the postponed scan of the
// waypoint patterns over a generated data directory of 5,000 files (the
// waypoint files spread over "waypoints" and its subfolders, among
// others), the sort and the choice list.  Beside it GNU find does the
// same walk with the same patterns, timed as a whole process.

#include "Forms/DataField/File.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/Path.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr unsigned NUM_FILES = 5000;

const fs::path &
DataDir()
{
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "zeplor-file-picker-bench";
    fs::remove_all(d);
    static const char *const exts[] = {"cup", "dat", "txt", "igc", "wpt",
                                       "openair", "prf", "zpm"};
    for (unsigned i = 0; i < NUM_FILES; ++i) {
      const char *ext = exts[i % 8];
      fs::path sub = d;
      if (i % 3 == 0)
        sub /= "waypoints/region" + std::to_string(i % 17);
      else if (i % 3 == 1)
        sub /= "other/f" + std::to_string(i % 11);
      fs::create_directories(sub);
      std::ofstream(sub / ("file" + std::to_string(i) + "." + ext)) << "x";
    }
    return d;
  }();
  /* the generated folder goes when the program ends */
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup;
  return dir;
}

double
FindMillis()
{
  const std::string root = DataDir().string();
  const std::string names =
    "\\( -iname '*.dat' -o -iname '*.zpw' -o -iname '*.cup' -o "
    "-iname '*.cupx' -o -iname '*.wpz' -o -iname '*.wpt' \\)";
  const std::string command = "find '" + root + "' -maxdepth 1 -type f " +
    names + " >/dev/null; find '" + root + "/waypoints' -type f " + names +
    " >/dev/null";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0)
    return -1;
  return std::chrono::duration<double, std::milli>(
    std::chrono::steady_clock::now() - start).count();
}

void
BM_FirstOpening(benchmark::State &state)
{
  SetPrimaryDataPath(Path(DataDir().c_str()));

  unsigned listed = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    FileDataField df;
    df.SetFileType(FileType::WAYPOINT);
    df.ScanFileType(FileType::WAYPOINT);
    const ComboList list = df.CreateComboList(nullptr);
    listed = unsigned(list.size());
    benchmark::DoNotOptimize(list.items.data());
    total += std::chrono::duration<double, std::milli>(
      std::chrono::steady_clock::now() - start).count();
  }

  char label[160];
  std::snprintf(label, sizeof(label),
                "%u files, %u listed: %.2f ms per opening; find: %.2f ms",
                NUM_FILES, listed, total / double(state.iterations()),
                FindMillis());
  state.SetLabel(label);
  DeinitialiseDataPath();
}

BENCHMARK(BM_FirstOpening)->Unit(benchmark::kMillisecond);

} // namespace
