#include "Storage/Repository/DownloadCheck.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(DownloadCheck, Table)
{
  TestUtil::TempDir dir{"check"};

  struct Case {
    const char *what;
    std::string content;
    FileType type;
    unsigned code;
  };

  const std::string zip{"PK\x03\x04rest", 8};
  const Case cases[] = {
    {"BOM and blank lines before <html", "\xef\xbb\xbf\r\n\n  <HTML><body>", FileType::AIRSPACE, 4},
    {"doctype", "<!DOCTYPE html>\n", FileType::MAP, 4},
    {"a head tag", "\n<head>", FileType::WAYPOINT, 4},
    {"OpenAir", "* comment\nAC R\nAN TEST\n", FileType::AIRSPACE, 0},
    {"OpenAir with a tab", "AC\tD\n", FileType::AIRSPACE, 0},
    {"airspace without records", "hello world\n", FileType::AIRSPACE, 5},
    {"binary airspace", std::string{"AC R\0", 5}, FileType::AIRSPACE, 5},
    {"waypoints after a comment", "* comment line\nname,code,country\n", FileType::WAYPOINT, 0},
    {"waypoints without comma", "name code country\n", FileType::WAYPOINT, 5},
    {"waypoints in a ZIP", zip, FileType::WAYPOINT, 0},
    {"a map is a ZIP", zip, FileType::MAP, 0},
    {"a map that is text", "not a zip", FileType::MAP, 5},
    {"binary sample for a checklist", std::string{"abc\0def", 7}, FileType::CHECKLIST, 5},
    {"checklist text", "[Start]\nCheck\n", FileType::CHECKLIST, 0},
    {"task XML", "<Task/>", FileType::TASK, 0},
    {"task with many commas", "a,b,c,d,e\n", FileType::TASK, 0},
    {"task with few commas", "a,b\n", FileType::TASK, 5},
    {"IGC", "AXCS\n", FileType::IGC, 0},
    {"RASP is not checked", "anything", FileType::RASP, 1},
    {"program packages are not checked", "anything", FileType::PROGRAM, 1},
    {"unknown type", "anything", FileType::UNKNOWN, 1},
    {"empty", "", FileType::AIRSPACE, 3},
  };

  unsigned n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = dir.Get() / ("f" + std::to_string(n++));
    TestUtil::WriteFile(path, c.content);
    EXPECT_EQ(CheckDownloadedFile(Path{path.c_str()}, c.type), c.code);
  }

  EXPECT_EQ(CheckDownloadedFile(Path{(dir.Get() / "missing").c_str()},
                                FileType::AIRSPACE), 2u);
  /* a directory cannot be read */
  EXPECT_EQ(CheckDownloadedFile(Path{dir.Get().c_str()}, FileType::AIRSPACE), 2u);

  EXPECT_EQ(GetDownloadCheckMessage(0), nullptr);
  EXPECT_EQ(GetDownloadCheckMessage(1), nullptr);
  EXPECT_STREQ(GetDownloadCheckMessage(4),
               "A web page was downloaded instead of the file - the address in the repository is probably wrong.");
}
