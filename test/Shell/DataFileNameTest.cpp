#include "Shell/DataFileName.hpp"

#include <gtest/gtest.h>

TEST(DataFileName, OnlyNamesInsideTheDataDirectory)
{
  struct Case { const char *name; bool ok; };
  const Case cases[] = {
    {"x.tsk", true}, {"tasks/x.tsk", true}, {"a..b.tsk", true},
    {"./x.tsk", true}, {"..x/y.tsk", true},
    {"", false}, {"../x.tsk", false}, {"/etc/x", false},
    {"tasks/../../x.tsk", false}, {"tasks/..", false}, {"..", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsDataDirectoryName(c.name), c.ok) << c.name;
}
