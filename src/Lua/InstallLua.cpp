#include "InstallLua.hpp"
#include "InputEvent.hpp"
#include "LuaState.hpp"
#include "Shell/LuaHooks.hpp"
#include "Shell/OS/Signals.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/List/ListPicker.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/Hook.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

/** Lists the scripts of a folder as a combo list: id = index, value =
    full path, text = base name. */
class LuaFileVisitor final : public File::Visitor {
public:
  ComboList list;

  void Visit(Path path, Path filename) override {
    if (!MatchesFileType(filename.c_str(), FileType::LUA))
      return;
    list.Append(int(list.size()), path.c_str(), filename.c_str());
  }
};

void
StartScript(const std::string &path, std::string_view parameter)
{
  try {
    Lua::StartFile(path.c_str());
  } catch (...) {
    char caption[260];
    std::snprintf(caption, sizeof(caption), "RunLuaFile %.*s",
                  int(parameter.size()), parameter.data());
    ShowError(std::current_exception(), caption);
  }
}

void
RunLuaFile(std::string_view argument)
{
  if (!argument.empty()) {
    StartScript(std::string(argument), argument);
    return;
  }

  LuaFileVisitor visitor;
  Directory::VisitAll(MakeLocalPath(GetFileTypeSubdirectory(FileType::LUA)),
                      visitor, true);
  /* by name, so that the pilot finds a script again */
  std::sort(visitor.list.items.begin(), visitor.list.items.end(),
            [](const auto &a, const auto &b) {
              return a.display_string < b.display_string;
            });
  for (unsigned i = 0; i < visitor.list.size(); ++i)
    visitor.list.items[i].int_value = int(i);

  if (visitor.list.size() == 0) {
    show_message_box(TranslateText("Not found"), "RunLuaFile", MB_OK);
    return;
  }

  const int i = ComboPicker(TranslateText("Select a file"), visitor.list);
  if (i < 0 || unsigned(i) >= visitor.list.size())
    return;
  const std::string path = visitor.list[unsigned(i)].string_value;
  StartScript(path, path);
}

} // namespace

void
InstallLua() noexcept
{
  LuaHooks::start_file.Install([](const char *path) {
    return Lua::StartFile(path);
  });
  LuaHooks::stop_all_background.Install(Lua::StopAllBackground);
  is_ui_thread_held.Install([] {
    return Lua::IsHeldInCall(std::chrono::seconds{1});
  });
  LuaHooks::fire_key.Install(Lua::FireKeyEvent);
  LuaHooks::fire_gesture.Install(Lua::FireGesture);
  LuaHooks::has_gesture_handler.Install(Lua::HasGestureHandler);
  LuaHooks::fire_event.Install([](unsigned id) {
    return Lua::GetEventHandlers().Fire(id);
  });
  InputEvents::InstallEventSeam("RunLuaFile", RunLuaFile);
}
