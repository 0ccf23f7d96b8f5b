/*
 * The ZIP reader: an archive file, every member listed and read to the
 * end (at most 16 MB each), members looked up by name, and a member read
 * line by line as the map file's text members are.
 */

#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/IO/ZipLineReader.hpp"
#include "Foundation/IO/ZipReader.hpp"

#include "FuzzSupport.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  const std::string path = Fuzz::WriteFile("input.zip", data, size);
  try {
    ZipArchive archive{Path{path.c_str()}};
    std::vector<std::string> names;
    for (std::string name; !(name = archive.NextName()).empty() && names.size() < 64;)
      names.push_back(std::move(name));

    for (const auto &name : names) {
      (void)archive.Exists(name.c_str());
      try {
        ZipReader reader{archive, name.c_str()};
        (void)reader.GetSize();
        Fuzz::Drain(reader);
      } catch (...) {
      }
    }

    if (!names.empty()) {
      try {
        ZipLineReaderA lines{archive, names.front().c_str()};
        for (unsigned i = 0; i < 100000 && lines.ReadLine() != nullptr; ++i) {
        }
      } catch (...) {
      }
    }
  } catch (...) {
  }
  return 0;
}
