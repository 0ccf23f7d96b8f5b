#include "Shell/LocationMarks.hpp"

#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "TestUtil/TempDir.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string
ReadAll(const std::filesystem::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

/* The exact bytes: tabs between fields, a single LF, signs for west and
   south; each mark appends and an existing file is kept. */
TEST(LocationMarks, AppendsExactLines)
{
  const TestUtil::TempDir dir{"marks"};
  const auto path = dir / "zeplor-marks.txt";
  TestUtil::WriteFile(path, "old line\n");

  WriteMarkToFile(Path(path.c_str()), GeoPoint::FromDegrees(7.5, 46.25),
                  BrokenDateTime(2026, 3, 3, 9, 5, 7));
  WriteMarkToFile(Path(path.c_str()), GeoPoint::FromDegrees(-0.1, -51.5),
                  BrokenDateTime(2026, 12, 31, 23, 59, 0));

  EXPECT_EQ(ReadAll(path),
            "old line\n"
            "03.03.2026\t09:05:07\tLon:7.500000\tLat:46.250000\n"
            "31.12.2026\t23:59:00\tLon:-0.100000\tLat:-51.500000\n");
}

/* A folder that is not there loses the mark quietly. */
TEST(LocationMarks, UnwritableFileIsIgnored)
{
  const TestUtil::TempDir dir{"marks"};
  const auto path = dir / "missing" / "zeplor-marks.txt";
  WriteMarkToFile(Path(path.c_str()), GeoPoint::FromDegrees(1, 2),
                  BrokenDateTime(2026, 1, 1));
  EXPECT_FALSE(std::filesystem::exists(path));
}
