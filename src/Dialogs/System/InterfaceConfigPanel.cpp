#include "InterfaceConfigPanel.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "Dialogs/Config/SaveOperations.hpp"
#include "FlightData/Profile/Language.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/Time.hpp"
#include "Forms/Info/ProgramInfo.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Shell/Components.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace std::chrono;

namespace {

constexpr StaticEnumChoice text_input_styles[] = {
  {0, N_("Default")},
  {1, N_("Keyboard")},
  {2, N_("HighScore Style")},
  {0, nullptr},
};

constexpr StaticEnumChoice quick_menu_styles[] = {
  {0, "Zeplor", N_("Three columns, the buttons in the order of their locations, page by page.")},
  {1, N_("Dynamic"), N_("As many columns as fit, every button at its location, and a list of its own for ground, flight and after landing.")},
  {0, nullptr},
};

constexpr StaticEnumChoice yes_no[] = {
  {0, N_("No")},
  {1, N_("Yes")},
  {0, nullptr},
};

std::string_view
FileName(std::string_view path) noexcept
{
  const auto slash = path.find_last_of("/\\");
  return slash == path.npos ? path : path.substr(slash + 1);
}

std::string
Version()
{
  const char *v = get_program_info().version;
  return v != nullptr ? v : "";
}

/* "*.mo" files of the data directory */
class CatalogVisitor final : public File::Visitor {
public:
  std::vector<std::pair<std::string, std::string>> files;

  void Visit(Path path, Path filename) override {
    files.emplace_back(path.c_str(), filename.c_str());
  }
};

bool
StoredBool(const char *key) noexcept
{
  bool value = false;
  Profile::GetBool(key, value);
  return value;
}

} // namespace

std::string
SortFileList(std::string_view list)
{
  std::vector<std::string> entries;
  while (true) {
    const auto bar = list.find('|');
    const std::string_view entry = list.substr(0, bar);
    if (!entry.empty())
      entries.emplace_back(entry);
    if (bar == list.npos)
      break;
    list.remove_prefix(bar + 1);
  }

  std::stable_sort(entries.begin(), entries.end());

  std::string result;
  for (const auto &e : entries) {
    if (!result.empty())
      result += '|';
    result += e;
  }
  return result;
}

void
InterfaceConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const UISettings &ui = GetUISettings();
  const std::string version = Version();

  AddMultipleFiles(*this, TranslateText("Events"),
                   TranslateText("The Input Events files define the menu system and how Zeplor responds to button presses and events from external devices.  They are read on top of the built-in configuration in the order of their names, so a file can override an entry of a file before it."),
                   "InputFileList", FileType::INPUTEVENTS);
  SetExpertRow(INPUT_FILES);

  WndProperty *language =
    AddEnumEmpty(TranslateText("Language"),
                 TranslateText("The language options selects translations for English texts to other languages. Select English for a native interface or Automatic to localise Zeplor according to the system settings."),
                 this);
  {
    auto &df = *static_cast<DataFieldEnum *>(language->GetDataField());
    df.AddChoice(AUTOMATIC, TranslateText("Automatic"));
    df.AddChoice(ENGLISH, TranslateText("English"));

    unsigned id = 2;
    std::vector<std::string> names;
    for (const BuiltinLanguage *l = language_table; l->resource != nullptr; ++l) {
      char display[100];
      std::snprintf(display, sizeof(display), "%s (%s)", l->name, l->resource);
      df.AddChoice(id++, l->resource, display);
      names.emplace_back(l->resource);
    }

    CatalogVisitor visitor;
    VisitDataFiles("*.mo", visitor);
    for (const auto &[path, name] : visitor.files) {
      if (std::find(names.begin(), names.end(), name) != names.end())
        continue;
      df.AddChoice(id++, path.c_str(), name.c_str());
      names.push_back(name);
    }

    df.Sort(2);

    const std::string stored = Profile::Get("LanguageFile", "");
    if (stored == "none")
      df.SetValue(ENGLISH);
    else if (stored.empty() || stored == "auto")
      df.SetValue(AUTOMATIC);
    else {
      df.SetValue(AUTOMATIC);
      const std::string_view file = FileName(stored);
      for (std::size_t i = 2; i < df.Count(); ++i)
        if (FileName(df[i].name) == file) {
          df.SetValue(df[i].id);
          break;
        }
    }
    language->RefreshDisplay();
  }

  AddDuration(TranslateText("Menu timeout"),
              TranslateText("This determines how long menus will appear on screen if the user does not make any button presses or interacts with the computer."),
              seconds(1), seconds(60), seconds(1),
              seconds(ui.menu_timeout / 2));
  SetExpertRow(MENU_TIMEOUT);

  AddDuration(TranslateText("Startup timeout"),
              TranslateText("How long the profile dialog waits at startup before it continues with the preselected profile.  Any input stops the countdown; zero waits for the user."),
              seconds(0), seconds(120), seconds(1),
              seconds(ui.startup_timeout));

  AddEnum(TranslateText("Text input style"),
          TranslateText("Determines how the user is prompted for text input (filename, teamcode etc.)"),
          text_input_styles, ui.dialog.text_input_style);
  SetExpertRow(TEXT_INPUT_STYLE);

  AddEnum(TranslateText("Quick menu"),
          TranslateText("How the quick menu arranges its buttons."),
          quick_menu_styles, ui.quick_menu_style);

  AddBoolean(TranslateTextInContext("Setting", "Show Quick Guide"),
             TranslateText("If enabled, the Quick Guide is shown when Zeplor starts."),
             !StoredBool("HideQuickGuideDialogOnStartup"));

  const char *seen = Profile::Get("LastSeenNewsVersion");
  AddBoolean(TranslateTextInContext("Setting", "Show release notes"),
             TranslateText("If enabled, the What's New page is shown on the next startup."),
             seen == nullptr || version != seen);

  AddBoolean(TranslateTextInContext("Setting", "Warn when radar expires"),
             TranslateText("If enabled, a warning is shown when the rain radar overlay could not be refreshed and was removed from the map."),
             !StoredBool("HideRadarStaleWarning"));

  const char *acknowledged = Profile::Get("DisclaimerAcknowledgedVersion");
  AddEnum(TranslateText("Safety disclaimer accepted"),
          TranslateText("Whether the safety disclaimer has been accepted for this version."),
          yes_no, acknowledged != nullptr && version == acknowledged ? 1 : 0);
  SetExpertRow(DISCLAIMER_ACCEPTED);
}

void
InterfaceConfigPanel::OnModified(DataField &df) noexcept
{
  if (&df == &GetDataField(LANGUAGE))
    /* every page again, in the new language */
    RequestConfigurationReopen();
}

std::string
InterfaceConfigPanel::ChosenLanguage() const
{
  const auto &df = static_cast<const DataFieldEnum &>(GetDataField(LANGUAGE));
  const unsigned id = df.GetValue();
  if (id == AUTOMATIC)
    return "auto";
  if (id == ENGLISH)
    return "none";

  const std::string &name = df[df.GetSelectedIndex()].name;
  if (const auto contracted = ContractLocalPath(Path(name.c_str()));
      !contracted.empty())
    return contracted.c_str();
  return name;
}

bool
InterfaceConfigPanel::Save(bool &changed) noexcept
try {
  UISettings &ui = GetUISettings();
  ConfigChanges &flags = GetConfigChanges();

  if (SaveFileListValue(*this, INPUT_FILES, "InputFileList")) {
    /* read in the order of their names */
    Profile::Set("InputFileList",
                 SortFileList(Profile::Get("InputFileList", "")));
    flags.restart_required = true;
    changed = true;
  }

  std::string stored = Profile::Get("LanguageFile", "");
  if (stored.empty())
    stored = "auto";
  const std::string chosen = ChosenLanguage();
  if (chosen != stored && FileName(chosen) != FileName(stored)) {
    Profile::Set("LanguageFile", chosen);
    flags.language = true;
    changed = true;
  }

  const unsigned menu_timeout =
    unsigned(GetValueDuration(MENU_TIMEOUT).count()) * 2;
  if (menu_timeout != ui.menu_timeout) {
    ui.menu_timeout = menu_timeout;
    Profile::SetUnsigned("MenuTimeout", menu_timeout);
    changed = true;
  }

  const unsigned startup_timeout =
    unsigned(GetValueDuration(STARTUP_TIMEOUT).count());
  if (startup_timeout != ui.startup_timeout) {
    ui.startup_timeout = startup_timeout;
    Profile::SetUnsigned("StartupTimeout", startup_timeout);
    changed = true;
  }

  changed |= SaveEnumValue(*this, TEXT_INPUT_STYLE, "AppTextInputStyle",
                           ui.dialog.text_input_style);
  changed |= SaveEnumValue(*this, QUICK_MENU_STYLE, "QuickMenuStyle",
                           ui.quick_menu_style);

  for (const auto &[row, key] : {
         std::pair{SHOW_QUICK_GUIDE, "HideQuickGuideDialogOnStartup"},
         std::pair{RADAR_STALE_WARNING, "HideRadarStaleWarning"}}) {
    const bool hide = !GetValueBoolean(row);
    if (hide != StoredBool(key)) {
      Profile::Set(key, hide ? "1" : "0");
      changed = true;
    }
  }

  const std::string version = Version();
  const char *seen = Profile::Get("LastSeenNewsVersion");
  const bool show_notes = GetValueBoolean(SHOW_RELEASE_NOTES);
  if (show_notes != (seen == nullptr || version != seen)) {
    Profile::Set("LastSeenNewsVersion", show_notes ? "" : version);
    changed = true;
  }

  const char *acknowledged = Profile::Get("DisclaimerAcknowledgedVersion");
  const bool accepted = GetValueEnum(DISCLAIMER_ACCEPTED) == 1;
  if (accepted != (acknowledged != nullptr && version == acknowledged)) {
    Profile::Set("DisclaimerAcknowledgedVersion", accepted ? version : "");
    changed = true;
  }

  return true;
} catch (...) {
  LogErrorWithMessage(std::current_exception(), "Interface settings not saved");
  return true;
}

std::unique_ptr<Widget>
CreateInterfaceConfigPanel()
{
  return std::make_unique<InterfaceConfigPanel>(UIGlobals::GetDialogLook());
}
