#include "RunProgram.hpp"
#include "Shell/CommandLine.hpp"
#include "Foundation/OS/FileUtil.hpp"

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

/* Without a display the program ends at once with the display error and
   exit code 1, and leaves no data folder behind; unknown words are named,
   not acted on. */
TEST(Program, NoDisplayNewDataFolderAndIgnoredWords)
{
  TempDir dir;
  const std::vector<std::string> env{"DISPLAY=", "WAYLAND_DISPLAY=",
                                     "SDL_VIDEODRIVER=",
                                     "HOME=" + dir.path};
  const std::string data = dir.path + "/new/ZeplorData";

  {
    ChildProcess child;
    StartProgram(child, dir.path, {"-datapath=" + data, "-fly"}, env);
    EXPECT_EQ(child.Wait(60000), 1);
    const std::string err = ReadWholeFile(child.err_path);
    EXPECT_EQ(err.find("Created data folder"), err.npos) << err;
    EXPECT_NE(err.find("No display: set DISPLAY or run under a desktop. "
                       "SDL_Init() has failed: "), err.npos) << err;
    EXPECT_FALSE(Directory::Exists(Path(data.c_str())));
    EXPECT_FALSE(Directory::Exists(Path((dir.path + "/new").c_str())));
  }

  {
    ChildProcess child;
    StartProgram(child, dir.path,
                 {"flight.igc", "-datapath=" + data, "-bogus", "-h"}, env);
    EXPECT_EQ(child.Wait(20000), 0);
    const std::string err = ReadWholeFile(child.err_path);
    EXPECT_EQ(err, "Ignored command-line word: flight.igc\n"
                   "Ignored command-line word: -bogus\n");
  }
}
