#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/IO/ZipReader.hpp"
#include "Foundation/IO/ZipLineReader.hpp"
#include "Foundation/IO/GunzipReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/IO/WorldFile.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/OS/Path.hpp"
#include "IOTestUtil.hpp"

#include <gtest/gtest.h>

#include <cstring>

using namespace IOTest;

namespace {

const std::string members_zip = ZEPLOR_TEST_SOURCE_DIR "/Foundation/IO/data/members.zip";
const std::string map_file = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";

std::string
ReadAll(Reader &r)
{
  std::string result;
  std::array<std::byte, 1000> buffer;
  while (true) {
    const std::size_t n = r.Read(buffer);
    if (n == 0)
      break;
    result.append(reinterpret_cast<const char *>(buffer.data()), n);
  }
  return result;
}

std::string
ExpectedAirspace()
{
  std::string s;
  for (unsigned i = 0; i < 2000; ++i)
    s += "line " + std::to_string(i) + " of the deflated member\n";
  return s;
}

template<typename F>
std::string
ErrorText(F &&f)
{
  try {
    f();
  } catch (const std::exception &e) {
    return e.what();
  }
  return "(no exception)";
}

} // namespace

TEST(ZipArchive, Members)
{
  ZipArchive archive(members_zip.c_str());

  EXPECT_TRUE(archive.Exists("airspace.txt"));
  EXPECT_FALSE(archive.Exists("Airspace.txt"));
  EXPECT_FALSE(archive.Exists("AIRSPACE.TXT"));
  EXPECT_TRUE(archive.Exists("dir/stored.txt"));
  EXPECT_FALSE(archive.Exists("stored.txt"));

  {
    ZipReader r(archive, "airspace.txt");
    EXPECT_EQ(r.GetSize(), 64890u);
    EXPECT_EQ(ReadAll(r), ExpectedAirspace());
  }
  {
    ZipReader r(archive, "dir/stored.txt");
    EXPECT_EQ(r.GetSize(), 15u);
    EXPECT_EQ(ReadAll(r), "stored\r\nmember\n");
  }

  EXPECT_EQ(ErrorText([&]{ ZipReader r(archive, "Airspace.txt"); }),
            "Failed to open 'Airspace.txt' from ZIP file");
  EXPECT_EQ(ErrorText([&]{ ZipReader r(archive, "stored.txt"); }),
            "Failed to open 'stored.txt' from ZIP file");
  /* neither stored nor deflated */
  EXPECT_EQ(ErrorText([&]{ ZipReader r(archive, "bzip.txt"); }),
            "Failed to open 'bzip.txt' from ZIP file");

  /* a long name is cut to the message buffer */
  const std::string long_name(400, 'n');
  EXPECT_EQ(ErrorText([&]{ ZipReader r(archive, long_name.c_str()); }).size(), 255u);

  /* members in directory order, then nothing */
  std::vector<std::string> names;
  for (auto name = archive.NextName(); !name.empty(); name = archive.NextName())
    names.push_back(name);
  EXPECT_EQ(names.size(), 8u);
  EXPECT_EQ(names.front(), "airspace.txt");
  EXPECT_EQ(names[1], "dir/stored.txt");

  /* the archive can be moved */
  ZipArchive moved = std::move(archive);
  EXPECT_TRUE(moved.Exists("ok.j2w"));
}

TEST(ZipArchive, OpenErrors)
{
  TempDir dir;
  WriteFile(dir / "not.zip", "this is not a ZIP archive, just some text");

  const auto missing = dir / "missing.zpm";
  EXPECT_EQ(ErrorText([&]{ ZipArchive a(missing.c_str()); }),
            "Failed to open ZIP archive " + missing);

  const auto text = dir / "not.zip";
  EXPECT_EQ(ErrorText([&]{ ZipArchive a(text.c_str()); }),
            "Failed to open ZIP archive " + text);
}

TEST(ZipReader, WithoutArchive)
{
  ZipReader plain(nullptr, members_zip.c_str());
  EXPECT_EQ(plain.GetSize(), std::filesystem::file_size(members_zip));

  /* a path that runs through the ZIP file */
  const auto through = members_zip.substr(0, members_zip.size() - 4) + "/dir/stored.txt";
  ZipReader member(nullptr, through.c_str());
  EXPECT_EQ(ReadAll(member), "stored\r\nmember\n");
}

TEST(ZipReader, RawDeflateOfAMember)
{
  /* the deflated data follows the local header of the first member */
  const std::string zip = ReadFile(members_zip);
  ASSERT_GT(zip.size(), 30u);
  auto u16 = [&](std::size_t o){ return unsigned((uint8_t)zip[o]) | unsigned((uint8_t)zip[o + 1]) << 8; };
  auto u32 = [&](std::size_t o){ return u16(o) | u16(o + 2) << 16; };
  ASSERT_EQ(u32(0), 0x04034b50u);
  ASSERT_EQ(u16(8), 8u); // deflated
  const std::size_t data_offset = 30 + u16(26) + u16(28);
  const std::size_t compressed = u32(18);

  MemoryReader source(zip.data() + data_offset, compressed);
  GunzipReader r(source, true);
  EXPECT_EQ(ReadAll(r), ExpectedAirspace());
}

TEST(ZipLineReader, Lines)
{
  ZipArchive archive(members_zip.c_str());
  ZipLineReaderA reader(archive, "dir/stored.txt");
  EXPECT_STREQ(reader.ReadLine(), "stored");
  EXPECT_STREQ(reader.ReadLine(), "member");
  EXPECT_EQ(reader.ReadLine(), nullptr);

  EXPECT_EQ(ErrorText([&]{ ZipLineReaderA r(archive, "missing"); }),
            "Failed to open 'missing' from ZIP file");
}

TEST(ReadWorldFile, Members)
{
  ZipArchive archive(members_zip.c_str());

  /* 0.5° wide pixels from 10° E, 0.25° high from 50° N */
  const auto ok = ReadWorldFile(archive, "ok.j2w", 100, 40);
  ASSERT_TRUE(ok.IsValid());
  EXPECT_NEAR(ok.GetWest().Radians(), 10 * 0.017453292519943295, 1e-12);
  EXPECT_NEAR(ok.GetEast().Radians(), 60 * 0.017453292519943295, 1e-12);
  EXPECT_NEAR(ok.GetSouth().Radians(), 40 * 0.017453292519943295, 1e-12);
  EXPECT_NEAR(ok.GetNorth().Radians(), 50 * 0.017453292519943295, 1e-12);

  EXPECT_TRUE(ReadWorldFile(archive, "rot009.j2w", 100, 40).IsValid());
  EXPECT_FALSE(ReadWorldFile(archive, "rot01.j2w", 100, 40).IsValid());
  EXPECT_FALSE(ReadWorldFile(archive, "short.j2w", 100, 40).IsValid());
  EXPECT_FALSE(ReadWorldFile(archive, "text.j2w", 100, 40).IsValid());
  EXPECT_FALSE(ReadWorldFile(archive, "missing.j2w", 100, 40).IsValid());
}

TEST(ReadWorldFile, MapFile)
{
  ZipArchive archive(map_file.c_str());
  ASSERT_TRUE(archive.Exists("terrain.j2w"));

  const double pixel = 0.000277777777778;
  const auto b = ReadWorldFile(archive, "terrain.j2w", 1000, 500);
  ASSERT_TRUE(b.IsValid());
  EXPECT_NEAR(b.GetWest().Degrees(), -121.6, 1e-6);
  EXPECT_NEAR(b.GetEast().Degrees(), -121.6 + 1000 * pixel, 1e-6);
  EXPECT_NEAR(b.GetNorth().Degrees(), 47.9, 1e-6);
  EXPECT_NEAR(b.GetSouth().Degrees(), 47.9 - 500 * pixel, 1e-6);
}
