#include "EventHandlers.hpp"
#include "EventSeams.hpp"
#include "WindowAccess.hpp"
#include "InputEvents.hpp"
#include "EventOrigin.hpp"

#include "Device/Manager/MultipleDevices.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileFileChanges.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "RecordingReplay/Replay.hpp"
#include "Shell/Components.hpp"
#include "Shell/DataFileName.hpp"
#include "Shell/DialogEntries.hpp"
#include "Shell/ExitAction.hpp"
#include "Shell/PopupMessage.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace InputEvents {

namespace {

std::map<std::string, EventSeam, std::less<>> &
Seams() noexcept
{
  static std::map<std::string, EventSeam, std::less<>> seams;
  return seams;
}

} // namespace

void
InstallEventSeam(std::string_view event, EventSeam seam)
{
  if (seam)
    Seams().insert_or_assign(std::string(event), std::move(seam));
  else if (auto i = Seams().find(event); i != Seams().end())
    Seams().erase(i);
}

bool
RunEventSeam(std::string_view event, std::string_view argument)
{
  /* a dialog of its own for one argument ("Setup Replay") comes first */
  if (!argument.empty()) {
    std::string key(event);
    key += ' ';
    key += argument;
    if (const auto j = Seams().find(key); j != Seams().end()) {
      j->second(argument);
      return true;
    }
  }

  const auto i = Seams().find(event);
  if (i == Seams().end()) {
    LogFormat("Input event {} {}: not available", event, argument);
    return false;
  }
  i->second(argument);
  return true;
}

namespace {

/* what the pilot agreed to in this run, as "EVENT ARGUMENT" */
std::set<std::string, std::less<>> &
PilotAnswers() noexcept
{
  static std::set<std::string, std::less<>> answers;
  return answers;
}

bool asking = false;

} // namespace

bool
AskPilot(std::string_view what, const char *question, const char *caption)
{
  if (PilotAnswers().contains(what))
    return true;

  if (asking) {
    LogFormat("{}: not asked while another question is open", what);
    return false;
  }

  asking = true;
  int answer;
  try {
    answer = show_message_box(question, caption,
                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  } catch (...) {
    asking = false;
    throw;
  }
  asking = false;

  if (answer != IDYES)
    return false;
  PilotAnswers().emplace(what);
  return true;
}

bool
MayAct(std::string_view event, std::string_view what, const char *question,
       const char *caption, std::string_view not_done)
{
  switch (GetEventPermission(event, GetEventSource())) {
  case EventPermission::RUN:
    return true;
  case EventPermission::ASK:
    if (AskPilot(what, question, caption))
      return true;
    LogFormat("{}: {}, the pilot did not agree", what, not_done);
    return false;
  case EventPermission::REFUSE:
    break;
  }
  LogFormat("{}: refused from this source", what);
  return false;
}

void
ForgetPilotAnswers() noexcept
{
  PilotAnswers().clear();
}

namespace {

/* a program name or a sentence with a line feed or another control
   character shows one thing in the question and does another */
bool
HasControlCharacter(std::string_view s) noexcept
{
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f)
      return true;
  }
  return false;
}

/* a real GPS with a usable fix */
bool
HasLiveGps() noexcept
{
  const NMEAInfo &basic = GetUIBlackboard().Basic();
  return basic.location_available && !basic.gps.replay && !basic.gps.simulator;
}

MultipleDevices *
GetDevices() noexcept
{
  return backend_components != nullptr ? backend_components->devices.get()
                                       : nullptr;
}

/* the last volume above 0; "mute" and "up" from 0 go back to it */
std::uint8_t remembered_volume = 80;

/* "vario" or "stf" chose the speed-to-fly sound */
bool stf_sound = false;

void
ApplySoundSettings() noexcept
{
  apply_vario_sound_settings(GetUISettings().vario_sound);
}

/* the Vega variometers take their settings as "PDVSC" sentences */
void
WriteVega(const char *sentence) noexcept
{
  auto *devices = GetDevices();
  if (devices == nullptr)
    return;

  MessageOperationEnvironment env;
  devices->VegaWriteNMEA(sentence, env);
}

void
SendVegaSetting(const char *name, int value) noexcept
{
  if (auto *devices = GetDevices()) {
    MessageOperationEnvironment env;
    devices->VegaWriteSetting(name, value, env);
  }
}

void
RequestVegaSetting(const char *name) noexcept
{
  if (auto *devices = GetDevices()) {
    MessageOperationEnvironment env;
    devices->VegaRequestSetting(name, env);
  }
}

/* the device layer writes the "$" itself */
std::string_view
SentenceBody(std::string_view sentence) noexcept
{
  if (!sentence.empty() && sentence.front() == '$')
    sentence.remove_prefix(1);
  return sentence;
}

void
WriteToDevice(unsigned i, std::string_view sentence) noexcept
{
  sentence = SentenceBody(sentence);
  auto *devices = GetDevices();
  if (devices == nullptr || sentence.empty())
    return;
  MessageOperationEnvironment env;
  (*devices)[i].WriteNMEA(std::string(sentence).c_str(), env);
}

} // namespace

void
eventSetup(const char *argument)
{
  const std::string_view a = Argument(argument);
  static constexpr const char *dialogs[] = {
    "Basic", "Wind", "Task", "Airspace", "Weather", "Switches",
    "Teamcode", "Target", "Plane", "Profile", "Alternates", "FrequencyCard",
    "VarioDisplay",
  };

  if (a == "System") {
    run_configuration_dialog();
  } else if (a == "Replay") {
    /* a replay over a live GPS would mix two flights */
    if (!HasLiveGps() && backend_components != nullptr &&
        backend_components->replay)
      RunEventSeam("Setup", a);
  } else
    for (const char *d : dialogs)
      if (a == d) {
        RunEventSeam("Setup", a);
        break;
      }

  AfterSettingsChange();
}

void
eventExit(const char *argument)
{
  if (GetSystemSettings().zeplor_behaviour) {
    SignalShutdown(false);
    return;
  }

  /* the power dialog preselects the action and signals the shutdown */
  RunEventSeam("Exit", Argument(argument));
}

/* the program runs and is reaped on a thread of its own: a binding
   must not freeze the map and the warnings while it runs */
void
eventRun(const char *argument)
{
  const std::string program(Argument(argument));
  if (program.empty())
    return;

  if (HasControlCharacter(program)) {
    LogFormat("Run refused: a control character in the program name");
    return;
  }

  /* the built-in bindings start no program: this one comes from an
     event file, which may come from anywhere, also behind a harmless
     label or key */
  const std::string question =
    fmt::format(fmt::runtime(TranslateText("Start the program \"{}\"?")),
                program);
  if (!MayAct("Run", "Run " + program, question.c_str(),
              TranslateText("Run"), "not started"))
    return;

  char *const argv[] = {const_cast<char *>(program.c_str()), nullptr};
  pid_t pid;
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr,
                                 argv, environ);
  if (error != 0) {
    LogFormat("Run {} failed: {}", program, std::strerror(error));
    return;
  }

  std::thread([pid] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  }).detach();
}

void
eventRunLuaFile(const char *argument)
{
  const std::string_view a = Argument(argument);
  if (a.empty()) {
    bool any = false;
    std::error_code ec;
    /* the picker lists the subfolders' scripts too */
    for (const auto &entry : std::filesystem::recursive_directory_iterator(
           MakeLocalPath(GetFileTypeSubdirectory(FileType::LUA)).c_str(), ec))
      if (entry.is_regular_file(ec) &&
          MatchesFileType(entry.path().filename().c_str(), FileType::LUA))
        any = true;
    if (!any) {
      show_message_box(TranslateText("Not found"), "RunLuaFile", 0);
      return;
    }
    /* the script picker comes with the Lua layer; the pilot's choice
       there is his answer */
    RunEventSeam("RunLuaFile", a);
    return;
  }

  const std::string name(a);
  if (!MatchesFileType(name.c_str(), FileType::LUA)) {
    show_message_box(TranslateText("RunLuaFile expects *.lua parameter"),
                     "RunLuaFile", 0);
    return;
  }

  /* a script runs with the pilot's settings, devices and files: only
     one of the "lua" folder, whoever fires the event */
  const AllocatedPath folder =
    MakeLocalPath(GetFileTypeSubdirectory(FileType::LUA));
  const std::string path = folder.IsNull() || HasControlCharacter(name)
    ? std::string{}
    : ResolveInsideFolder(folder.c_str(), name);
  if (path.empty()) {
    LogFormat("RunLuaFile refused: {} is outside the lua folder", name);
    if (IsPilotAction()) {
      const std::string text = fmt::format(
        fmt::runtime(TranslateText("Only scripts in the lua folder of the "
                                   "data folder run, not \"{}\".")),
        name);
      show_message_box(text.c_str(), "RunLuaFile", MB_ICONWARNING);
    }
    return;
  }

  /* one that does not exist fails with the Lua layer's message, with
     nothing to ask */
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) {
    const std::string question =
      fmt::format(fmt::runtime(TranslateText("Run the Lua script \"{}\"?")),
                  name);
    if (!MayAct("RunLuaFile", "RunLuaFile " + path, question.c_str(),
                "RunLuaFile", "not started"))
      return;
  }

  if (!RunEventSeam("RunLuaFile", path))
    LogFormat("RunLuaFile {}", name);
}

bool
MayWriteFile(const char *event, Path path, const char *question_format,
             std::string_view name)
{
  const std::string what = fmt::format("{} {}", event, path.c_str());
  std::error_code ec;
  /* a dangling link takes the name too */
  if (!std::filesystem::exists(
        std::filesystem::symlink_status(path.c_str(), ec))) {
    if (GetEventPermission(event, GetEventSource()) != EventPermission::REFUSE)
      return true;
    LogFormat("{}: refused from this source", what);
    return false;
  }

  const std::string question =
    fmt::format(fmt::runtime(question_format), name);
  return MayAct(event, what, question.c_str(), event, "not saved");
}

namespace {

/**
 * The file in the profiles folder that the "ProfileLoad" and
 * "ProfileSave" events name, or null: only a plain file name, so that
 * an event file cannot read or write elsewhere.
 */
AllocatedPath
ProfileEventPath(const char *event, std::string_view name)
{
  if (!IsPlainDataFileName(name)) {
    LogFormat("{} refused: {}", event, name);
    return nullptr;
  }
  return GetLocalFilePath(FileType::PROFILE, std::string(name).c_str());
}

} // namespace

void
eventProfileLoad(const char *argument)
{
  const std::string_view a = Argument(argument);
  if (a.empty())
    return;

  const AllocatedPath path = ProfileEventPath("ProfileLoad", a);
  if (path.IsNull())
    return;

  ProfileFileChanges changes;
  if (!Profile::LoadFromEvent(path.c_str(), changes))
    return;

  LoadAllSettings(Profile::GetMap(), GetComputerSettings(), GetUISettings());
  SettingsActions::MarkComputerSettingsChanged();
  GetUIBlackboard().BroadcastComputerSettingsUpdate();
  GetUIBlackboard().BroadcastUISettingsUpdate();
  SendMapSettings();
}

void
eventProfileSave(const char *argument)
{
  const std::string_view a = Argument(argument);
  if (a.empty())
    return;

  const AllocatedPath path = ProfileEventPath("ProfileSave", a);
  if (path.IsNull())
    return;

  if (!MayWriteFile("ProfileSave", path,
                    TranslateText("Replace the profile \"{}\"?"), a))
    return;

  try {
    Profile::SaveAs(path);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to save file.");
  }
}

void
eventQuickMenu(const char *)
{
  if (GetConfig().FindMode("QuickMenu") < 0)
    return;
  RunEventSeam("QuickMenu", GetUISettings().quick_menu_style == 1
               ? "dynamic" : "classic");
}

void
eventQuickMenuPhase(const char *argument)
{
  const std::string_view a = Argument(argument);
  if (a == "ground")
    SetQuickMenuPhase(QuickMenuPhase::GROUND);
  else if (a == "flight")
    SetQuickMenuPhase(QuickMenuPhase::FLIGHT);
  else if (a == "after")
    SetQuickMenuPhase(QuickMenuPhase::AFTER);
  else if (a == "all")
    SetQuickMenuPhase(QuickMenuPhase::ALL);
}

void
eventSounds(const char *argument)
{
  const std::string_view a = Argument(argument);
  bool &enabled = GetUISettings().vario_sound.enabled;

  if (a == "show") {
    AddStatusMessage(enabled ? TranslateText("Vario sounds on")
                      : TranslateText("Vario sounds off"));
    return;
  }

  if (a == "toggle")
    enabled = !enabled;
  else if (a == "on")
    enabled = true;
  else if (a == "off")
    enabled = false;

  ApplySoundSettings();
  Profile::SetBool("AudioVario2", enabled);
}

void
eventVarioVolume(const char *argument)
{
  const std::string_view a = Argument(argument);
  std::uint8_t &volume = GetUISettings().vario_sound.volume;
  const std::uint8_t old = volume;

  if (a == "mute") {
    if (volume > 0) {
      remembered_volume = volume;
      volume = 0;
    } else
      volume = remembered_volume;
  } else if (a == "up" || a == "+") {
    const unsigned v = volume == 0 ? remembered_volume : volume;
    volume = std::uint8_t(v > 94 ? 100 : v + 5);
    remembered_volume = volume;
  } else if (a == "down" || a == "-") {
    const unsigned v = volume == 0 ? remembered_volume : volume;
    if (v < 6)
      volume = 0;
    else {
      volume = std::uint8_t(v - 5);
      remembered_volume = volume;
    }
  } else if (a == "show") {
    const std::string value = fmt::format("{}", volume);
    AddStatusMessage(TranslateText("Volume"), value.c_str());
    return;
  }

  if (volume != old) {
    ApplySoundSettings();
    Profile::SetInteger("SoundVolume", volume);
  }
}

bool
IsManualStfSound() noexcept
{
  return stf_sound;
}

void
eventVarioAudioMode(const char *argument)
{
  const std::string_view a = Argument(argument);
  auto &automatic = GetUISettings().vario_sound.switching_mode;

  if (a == "show") {
    const char *text = automatic != 0
      ? TranslateTextInContext("Status", "Auto (circling/cruise)")
      : stf_sound ? TranslateTextInContext("Status", "Manual STF")
      : TranslateTextInContext("Status", "Manual Vario");
    AddStatusMessage(TranslateText("Audio vario mode"), text);
    return;
  }

  const auto old_automatic = automatic;
  const bool old_stf = stf_sound;
  if (a == "auto")
    automatic = 1;
  else if (a == "manual")
    automatic = 0;
  else if (a == "vario" || a == "stf") {
    automatic = 0;
    stf_sound = a == "stf";
  } else if (a == "toggle") {
    automatic = 0;
    stf_sound = !stf_sound;
  } else
    return;

  if (automatic != old_automatic || stf_sound != old_stf) {
    ApplySoundSettings();
    Profile::SetUnsigned("VarioSoundSwitchingMode", automatic);
  }
}

void
eventAudioDeadband(const char *argument)
{
  const std::string_view a = Argument(argument);
  auto &deadband = GetUISettings().sound.sound_deadband;

  if (a == "+") {
    if (deadband >= 40)
      return;
    ++deadband;
  } else if (a == "-") {
    if (deadband == 0)
      return;
    --deadband;
  }

  Profile::SetInteger("SoundDeadband", deadband);
}

void
eventPlaySound(const char *argument)
{
  const std::string name(Argument(argument));
  if (!name.empty())
    play_resource(name.c_str());
}

void
eventBeep(const char *)
{
  play_resource("IDR_WAV_CLEAR");
}

void
eventAdjustVarioFilter(const char *argument)
{
  const std::string_view a = Argument(argument);
  static unsigned next_accel = 0;
  const bool flying = GetUIBlackboard().Calculated().flight.flying;

  struct Setting {
    const char *name;
    int value;
  };
  /* at most two settings; a null name ends the list */
  std::array<Setting, 2> settings{};

  if (a == "slow")
    settings[0] = {"VarioTimeConstant", 3};
  else if (a == "medium")
    settings[0] = {"VarioTimeConstant", 2};
  else if (a == "fast")
    settings[0] = {"VarioTimeConstant", 1};
  else if (a == "statistics")
    settings[0] = {"Diagnostics", 1};
  else if (a == "diagnostics")
    settings[0] = {"Diagnostics", 2};
  else if (a == "psraw")
    settings[0] = {"Diagnostics", 3};
  else if (a == "switch")
    settings[0] = {"Diagnostics", 4};
  else if (a == "democlimb")
    settings = {{{"DemoMode", 0}, {"DemoMode", 2}}};
  else if (a == "demostf")
    settings = {{{"DemoMode", 0}, {"DemoMode", 1}}};
  else if (a == "accel") {
    static constexpr const char *names[] = {
      "AccelerometerSlopeX", "AccelerometerSlopeY",
      "AccelerometerOffsetX", "AccelerometerOffsetY",
    };
    const std::string question = fmt::format(
      fmt::runtime(TranslateText("Ask the Vega variometers for \"{}\"?")),
      names[next_accel]);
    if (!MayAct("AdjustVarioFilter",
                fmt::format("AdjustVarioFilter {}", names[next_accel]),
                question.c_str(), TranslateText("Send to device"),
                "not sent"))
      return;
    RequestVegaSetting(names[next_accel]);
    next_accel = (next_accel + 1) % 4;
    return;
  } else if (a == "xdemo") {
    /* the pilot sends from the dialog, or not */
    RunEventSeam("AdjustVarioFilter", a);
    return;
  } else if (a == "zero") {
    if (!flying)
      settings[0] = {"ZeroASI", 1};
  } else if (a == "save")
    settings[0] = {"StoreToEeprom", 2};
  else if (a.size() == 2 && a[0] == 'X' && a[1] >= '1' && a[1] <= '5') {
    if (!flying)
      settings[0] = {"CalibrateAccel", a[1] - '0'};
  }

  if (settings[0].name == nullptr)
    return;

  /* "StoreToEeprom" or "CalibrateAccel" from a downloaded file's button
     changes the instrument for good */
  std::string what = settings[0].name;
  fmt::format_to(std::back_inserter(what), " {}", settings[0].value);
  if (settings[1].name != nullptr)
    fmt::format_to(std::back_inserter(what), ", {} {}", settings[1].name,
                   settings[1].value);
  const std::string question = fmt::format(
    fmt::runtime(TranslateText("Send \"{}\" to the Vega variometers?")), what);
  if (!MayAct("AdjustVarioFilter", "AdjustVarioFilter " + what,
              question.c_str(), TranslateText("Send to device"), "not sent"))
    return;

  for (const Setting &setting : settings)
    if (setting.name != nullptr)
      SendVegaSetting(setting.name, setting.value);
}

namespace {

/**
 * May the sentence of @p event go out?  From the built-in configuration
 * at the press; from a loaded file only after the pilot's yes (a label
 * or key of a downloaded file is not his consent to what it sends, and
 * a sentence can switch an instrument's output off, and with it the
 * traffic warnings); never from a script.
 */
bool
MaySend(const char *event, std::string_view sentence, const char *question)
{
  /* "\r\n" in the argument would add a sentence that the device
     layer's checksum does not cover */
  if (HasControlCharacter(sentence)) {
    LogFormat("{} refused: a control character in the sentence", event);
    return false;
  }

  std::string what(event);
  what += ' ';
  what += sentence;
  return MayAct(event, what, question, TranslateText("Send to device"),
                "not sent");
}

void
SendToDevice(const char *event, unsigned i, std::string_view sentence,
             const char *question_format)
{
  sentence = SentenceBody(sentence);
  if (sentence.empty())
    return;
  const std::string question =
    fmt::format(fmt::runtime(question_format), sentence);
  if (MaySend(event, sentence, question.c_str()))
    WriteToDevice(i, sentence);
}

} // namespace

void
eventSendNMEA(const char *argument)
{
  const std::string sentence(SentenceBody(Argument(argument)));
  if (sentence.empty())
    return;
  const std::string question =
    fmt::format(fmt::runtime(TranslateText("Send \"{}\" to the Vega variometers?")),
                sentence);
  if (MaySend("SendNMEA", sentence, question.c_str()))
    WriteVega(sentence.c_str());
}

void
eventSendNMEAPort1(const char *argument)
{
  SendToDevice("SendNMEAPort1", 0, Argument(argument),
               TranslateText("Send \"{}\" to device A?"));
}

void
eventSendNMEAPort2(const char *argument)
{
  SendToDevice("SendNMEAPort2", 1, Argument(argument),
               TranslateText("Send \"{}\" to device B?"));
}

void
eventDevice(const char *argument)
{
  if (Argument(argument) == "list")
    RunEventSeam("Device", "list");
}

void
eventExchangeFrequencies(const char *)
{
  if (!MayAct("ExchangeFrequencies", "ExchangeFrequencies",
              TranslateText("Swap the active and standby frequencies of "
                            "the radios?"),
              TranslateText("Send to device"), "not sent"))
    return;
  if (auto *devices = GetDevices()) {
    MessageOperationEnvironment env;
    devices->ExchangeRadioFrequencies(env);
  }
}

void
eventClearStatusMessages(const char *)
{
  if (auto *popup = InputWindow::GetPopupMessage())
      popup->Acknowledge(0);
}

void
eventRepeatStatusMessage(const char *)
{
  if (auto *popup = InputWindow::GetPopupMessage())
      popup->Repeat(0);
}

} // namespace InputEvents
