/*
 * The pilot's files in the running program: a default task that cannot
 * be read is kept aside and never saved over, a profile rewrite leaves
 * no password in the data folder, and a replay of a file without a fix
 * says so to the script that started it.
 */
#include "support/ProgramHarness.hpp"
#include "Lua/LuaState.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/PopupMessage.hpp"
#include "RecordingReplay/Replay.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using E2E::PopupText;

namespace {

std::string
ReadAll(const fs::path &path)
{
  std::ifstream in{path, std::ios::binary};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void
WriteAll(const fs::path &path, const std::string &text)
{
  fs::create_directories(path.parent_path());
  std::ofstream{path, std::ios::binary} << text;
}

} // namespace

/* one byte over the limit: the file goes aside before the shutdown
   saves, beside an earlier copy that stays, and the pilot is told */
TEST(ProgramPilotFiles, UnreadableDefaultTaskSurvivesTwoRuns)
{
  E2E::Program program;
  const fs::path tasks = fs::path(program.DataPath()) / "tasks";

  std::string text = "<Task type=\"RT\"></Task>\n";
  text.insert(16, 65537 - text.size(), ' ');
  ASSERT_EQ(text.size(), 65537u);
  WriteAll(tasks / "Default.tsk", text);
  WriteAll(tasks / "Default.tsk.bad", "an earlier one");

  ASSERT_TRUE(program.Start()) << program.Log();
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return PopupText(program).find("The default task could not be read: ") != std::string::npos;
  }, 20s)) << PopupText(program);
  const std::string popup = PopupText(program);
  EXPECT_NE(popup.find("is too large (65537 bytes; the limit is 64 KiB); kept as Default.tsk.bad.1"),
            std::string::npos) << popup;
  EXPECT_EQ(program.Stop(), 0);
  const std::size_t first_run = program.Log().size();

  /* the second run reads the task the first one saved */
  ASSERT_TRUE(program.Start()) << program.Log();
  EXPECT_EQ(program.Stop(), 0);
  const std::string log = program.Log().substr(first_run);
  EXPECT_EQ(log.find("Failed to load the default task"), std::string::npos) << log;

  EXPECT_EQ(ReadAll(tasks / "Default.tsk.bad.1"), text);
  EXPECT_EQ(ReadAll(tasks / "Default.tsk.bad"), "an earlier one");
  EXPECT_FALSE(fs::exists(tasks / "Default.tsk.bad.2"));
  EXPECT_TRUE(fs::is_regular_file(tasks / "Default.tsk"));
}

/* the password moves to the credential store at start-up and the
   rewrite drops a line it cannot read: no file of the data folder holds
   the password afterwards, the profile's copy of dropped lines included */
TEST(ProgramPilotFiles, ProfileRewriteLeavesNoSecretInTheDataFolder)
{
  E2E::Program program;
  program.Profile("PCMetUser", "pilot");
  program.Profile("PCMetPassword", "Sesame-1234");
  program.Profile("# my club glider", "");
  ASSERT_TRUE(program.Start()) << program.Log();
  EXPECT_EQ(program.Stop(), 0);

  const fs::path profiles = fs::path(program.DataPath()) / "profiles";
  ASSERT_TRUE(fs::exists(profiles / "default.prf.bak")) << program.Log();
  EXPECT_NE(ReadAll(profiles / "default.prf.bak").find("# my club glider"), std::string::npos);

  for (const auto &entry : fs::recursive_directory_iterator(program.DataPath())) {
    if (!entry.is_regular_file())
      continue;
    const std::string content = ReadAll(entry.path());
    EXPECT_EQ(content.find("Sesame-1234"), std::string::npos) << entry.path();
  }
}

/* a file without a fix: the script gets the error, nothing plays */
TEST(ProgramPilotFiles, LuaReplayOfAFileWithoutAFix)
{
  E2E::Program program;
  /* in a folder of its own: the start sorts the recordings of the
     usual folders, and the log book moves one without a flight */
  const fs::path file = fs::path(program.DataPath()) / "fixless" / "noise.igc";
  std::string noise(5u << 20, 'B');
  noise += '\n';
  fs::create_directories(file.parent_path());
  WriteAll(file, noise);
  ASSERT_TRUE(program.Start()) << program.Log();

  std::string result;
  bool active = true;
  program.OnUI([&]{
    auto state = Lua::NewFullState();
    lua_State *L = state.get();
    const std::string code = "zeplor.replay.start('" + file.string() + "')";
    result = luaL_dostring(L, code.c_str()) == LUA_OK ? "no error"
      : lua_tostring(L, -1);
  });
  program.OnReplay([&](Replay &replay) { active = replay.IsActive(); });
  EXPECT_NE(result.find("Replay: No fixes in this file"), std::string::npos)
    << result;
  EXPECT_FALSE(active);
}
