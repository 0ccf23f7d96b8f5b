#pragma once

#include "support/TempDir.hpp"

#include "Foundation/IO/LineReader.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "MovingMapProjection/WindowProjection.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace TopographyTest {

namespace fs = std::filesystem;

inline const fs::path kFixtures = fs::path{ZEPLOR_TEST_SOURCE_DIR} / "TerrainDisplay/fixtures";

inline std::vector<uint8_t>
ReadBytes(const fs::path &path)
{
  std::ifstream f{path, std::ios::binary};
  if (!f)
    throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>{f}, {}};
}

inline void
WriteBytes(const fs::path &path, const std::vector<uint8_t> &data)
{
  std::ofstream f{path, std::ios::binary | std::ios::trunc};
  f.write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
  if (!f)
    throw std::runtime_error("cannot write " + path.string());
}

inline void
PutBE32(std::vector<uint8_t> &d, std::size_t offset, uint32_t v)
{
  d.at(offset) = uint8_t(v >> 24);
  d.at(offset + 1) = uint8_t(v >> 16);
  d.at(offset + 2) = uint8_t(v >> 8);
  d.at(offset + 3) = uint8_t(v);
}

inline void
PutLE32(std::vector<uint8_t> &d, std::size_t offset, uint32_t v)
{
  d.at(offset) = uint8_t(v);
  d.at(offset + 1) = uint8_t(v >> 8);
  d.at(offset + 2) = uint8_t(v >> 16);
  d.at(offset + 3) = uint8_t(v >> 24);
}

inline void
PutLEDouble(std::vector<uint8_t> &d, std::size_t offset, double v)
{
  uint64_t u;
  std::memcpy(&u, &v, sizeof(u));
  for (unsigned i = 0; i < 8; ++i)
    d.at(offset + i) = uint8_t(u >> (8 * i));
}

inline uint32_t
GetBE32(const std::vector<uint8_t> &d, std::size_t offset)
{
  return uint32_t(d.at(offset)) << 24 | uint32_t(d.at(offset + 1)) << 16 |
         uint32_t(d.at(offset + 2)) << 8 | d.at(offset + 3);
}

/** The byte offset of record @p i in the ".shp" file, from the ".shx". */
inline std::size_t
RecordOffset(const std::vector<uint8_t> &shx, unsigned i)
{
  return std::size_t(GetBE32(shx, 100 + 8 * i)) * 2;
}

/** A folder of its own for one test, removed at the end. */
class TempDirectory : public TestUtil::TempDir {
public:
  TempDirectory() :TestUtil::TempDir("topo") {}


  fs::path operator/(const std::string &name) const { return path / name; }

  /** Copies fixture files (names relative to the fixture folder). */
  void Copy(std::initializer_list<const char *> names) const {
    for (const char *name : names)
      fs::copy_file(kFixtures / name, path / fs::path{name}.filename(),
                    fs::copy_options::overwrite_existing);
  }

  /** Copies the fixture layer @p base with the given extensions. */
  void CopyLayer(const std::string &base,
                 std::initializer_list<const char *> extensions = {".shp", ".shx", ".dbf"}) const {
    for (const char *ext : extensions)
      fs::copy_file(kFixtures / (base + ext), path / (base + ext),
                    fs::copy_options::overwrite_existing);
  }
};

/**
 * The process log in a folder of its own; each test reads what was
 * logged after it began.
 */
class LogCapture {
  std::size_t offset;

  static Path LogPath() {
    if (GetProcessLog().GetPath().IsNull()) {
      static const TempDirectory dir;
      SetSingleDataPath(dir.Get().c_str());
      LogString("test log opened");
      DeinitialiseDataPath();
    }
    return GetProcessLog().GetPath();
  }

  static std::string ReadAll() {
    const auto bytes = ReadBytes(LogPath().c_str());
    return {bytes.begin(), bytes.end()};
  }

public:
  LogCapture() :offset(ReadAll().size()) {}

  std::string Get() const {
    const std::string all = ReadAll();
    return offset <= all.size() ? all.substr(offset) : all;
  }

  bool Contains(std::string_view text) const {
    return Get().find(text) != std::string::npos;
  }
};

/** Lines from memory. */
class StringLineReader : public NLineReader {
  std::vector<std::string> lines;
  std::size_t next = 0;

public:
  explicit StringLineReader(std::vector<std::string> _lines)
    :lines(std::move(_lines)) {}

  char *ReadLine() override {
    return next < lines.size() ? lines[next++].data() : nullptr;
  }
};

/**
 * A north-up projection of a 400 × 400 screen around @p center at
 * @p map_scale metres per eighth of the side.
 */
inline WindowProjection
MakeProjection(GeoPoint center, double map_scale)
{
  WindowProjection p;
  p.SetScreenSize({400, 400});
  p.SetScreenOrigin({200, 200});
  p.SetGeoLocation(center);
  p.SetScale(50 / map_scale);
  p.UpdateScreenBounds();
  return p;
}

} // namespace TopographyTest
