#include "RunProgram.hpp"
#include "Shell/CommandLine.hpp"

#include <gtest/gtest.h>

TEST(Program, HelpVersionAndUsageError)
{
  TempDir dir;
  /* no display: none of these may open a window */
  const std::vector<std::string> env{"DISPLAY=", "WAYLAND_DISPLAY=",
                                     "HOME=" + dir.path};

  {
    ChildProcess child;
    StartProgram(child, dir.path, {"-h"}, env);
    EXPECT_EQ(child.Wait(20000), 0);
    const std::string out = ReadWholeFile(child.out_path);
    EXPECT_EQ(out.rfind("Usage: zeplor [OPTION]...\n\nOptions:\n", 0), 0u);
    EXPECT_NE(out.find(usage_text), std::string::npos);
    EXPECT_NE(out.find("\nReport bugs to: <"), std::string::npos);
    EXPECT_NE(out.find("Zeplor home page: <"), std::string::npos);
  }

  {
    ChildProcess child;
    StartProgram(child, dir.path, {"--version"}, env);
    EXPECT_EQ(child.Wait(20000), 0);
    const std::string out = ReadWholeFile(child.out_path);
    EXPECT_EQ(out.rfind("zeplor (Zeplor) ", 0), 0u);
    EXPECT_NE(out.find("2026"), std::string::npos);
  }

  {
    ChildProcess child;
    StartProgram(child, dir.path, {"-800x600x"}, env);
    EXPECT_EQ(child.Wait(20000), 1);
    const std::string err = ReadWholeFile(child.err_path);
    EXPECT_EQ(err, std::string("Usage: ") + ZEPLOR_PROGRAM + " \n" +
              usage_text + "\n");
    EXPECT_EQ(ReadWholeFile(child.out_path), "");
  }
}
