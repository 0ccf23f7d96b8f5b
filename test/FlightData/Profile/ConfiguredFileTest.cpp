#include "ProfileTestUtil.hpp"
#include "FlightData/Profile/ConfiguredFile.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/ZipArchive.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <system_error>

using namespace ProfileTest;

class ConfiguredFileTest : public Fixture {};

TEST_F(ConfiguredFileTest, MapFile)
{
  /* unset or empty: nothing, and no error */
  EXPECT_FALSE(OpenMapFile().has_value());
  Profile::Set("MapFile", "");
  EXPECT_FALSE(OpenMapFile().has_value());

  const fs::path not_zip = data / "maps" / "alps.zpm";
  WriteFile(not_zip, "this is no ZIP archive");
  Profile::SetPath("MapFile", not_zip.c_str());
  try {
    OpenMapFile();
    FAIL() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), "Failed to open ZIP archive " + not_zip.string());
  }

  Profile::SetPath("MapFile", ZEPLOR_TEST_SOURCE_DIR "/Foundation/IO/data/members.zip");
  auto archive = OpenMapFile();
  ASSERT_TRUE(archive.has_value());
  EXPECT_FALSE(archive->NextName().empty());
}

TEST_F(ConfiguredFileTest, ConfiguredFile)
{
  EXPECT_EQ(OpenConfiguredFile("FlarmFile"), nullptr);
  Profile::Set("FlarmFile", "");
  EXPECT_EQ(OpenConfiguredFile("FlarmFile"), nullptr);

  const fs::path file = data / "flarm" / "data.fln";
  WriteFile(file, "abc");
  Profile::SetPath("FlarmFile", file.c_str());
  const auto reader = OpenConfiguredFile("FlarmFile");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetSize(), 3u);

  const fs::path missing = root / "gone.fln";
  Profile::SetPath("FlarmFile", missing.c_str());
  try {
    OpenConfiguredFile("FlarmFile");
    FAIL() << "no error";
  } catch (const std::system_error &e) {
    EXPECT_EQ(std::string(e.what()).rfind("Failed to open " + missing.string(), 0), 0u) << e.what();
  }
}
