#include "StartupDialog.hpp"
#include "Shell/DialogEntries.hpp"
#include "LogoWindow.hpp"
#include "Shell/CommandLine.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileFile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/ProfilePassword.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Edit.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <cstdio>

std::string
PreselectStartupProfile(const std::vector<StartupProfileFile> &files,
                        std::string_view current,
                        std::string_view last_profile)
{
  if (!current.empty())
    return std::string(current);

  if (!last_profile.empty()) {
    for (const auto &f : files)
      if (f.path == last_profile)
        return f.path;

    /* the name alone */
    for (const auto &f : files) {
      const auto slash = f.path.rfind('/');
      const std::string_view name = slash == f.path.npos
        ? std::string_view(f.path)
        : std::string_view(f.path).substr(slash + 1);
      if (name == last_profile)
        return f.path;
    }
  }

  const StartupProfileFile *newest = nullptr;
  for (const auto &f : files)
    if (newest == nullptr || f.modified > newest->modified)
      newest = &f;
  return newest != nullptr ? newest->path : std::string();
}

unsigned
GetStartupCountdown(int command_line, bool zeplor_behaviour, Path selected)
{
  if (command_line >= 0)
    return unsigned(command_line);
  if (zeplor_behaviour)
    return 0;

  constexpr unsigned DEFAULT_COUNTDOWN = 4;
  if (selected.empty())
    return DEFAULT_COUNTDOWN;

  try {
    ProfileMap map;
    Profile::LoadFile(map, selected);
    unsigned value = DEFAULT_COUNTDOWN;
    map.GetUnsigned("StartupTimeout", value);
    return value;
  } catch (...) {
    LogError(std::current_exception());
    return DEFAULT_COUNTDOWN;
  }
}

std::string
FormatContinueCaption(unsigned countdown)
{
  const char *text = TranslateText("Continue");
  if (countdown == 0)
    return text;

  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%s (%u)", text, countdown);
  CropIncompleteUTF8(buffer);
  return buffer;
}

static StartupWidget *startup_widget = nullptr;

StartupWidget *
StartupWidget::GetInstance() noexcept
{
  return startup_widget;
}

StartupWidget::StartupWidget(const DialogLook &look, WndForm &_dialog,
                             std::unique_ptr<FileDataField> _field,
                             unsigned _countdown)
  :RowFormWidget(look), dialog(_dialog), countdown(_countdown),
   countdown_timer([this]{ OnTimer(); }),
   owned_field(std::move(_field)), field(*owned_field)
{
}

StartupWidget::~StartupWidget() noexcept
{
  if (startup_widget == this)
    startup_widget = nullptr;
}

const std::string &
StartupWidget::GetContinueCaption() const noexcept
{
  return caption;
}

void
StartupWidget::Prepare(ContainerWindow &, const PixelRect &)
{
  startup_widget = this;

  WndProperty *row = Add(TranslateText("Profile"), nullptr,
                         std::move(owned_field));
  row->SetEditCallback([this](const char *caption, DataField &df,
                              const char *help) {
    CancelCountdown();
    if (!select_profile_dialog.IsInstalled())
      return EditDataFieldByType(caption, df, help);

    const char *value = field.GetValue();
    const auto chosen = select_profile_dialog(value != nullptr ? value : "");
    if (!chosen)
      return false;
    /* adds a profile made in the chooser to the field's list */
    field.ForceValue(*chosen);
    return true;
  });

  caption = FormatContinueCaption(countdown);
  continue_button = AddButton(caption.c_str(),
                              [this]{ dialog.SetModalResult(2); });
}

void
StartupWidget::Show(const PixelRect &rc)
{
  RowFormWidget::Show(rc);
  if (countdown > 0)
    countdown_timer.Schedule(std::chrono::seconds{1});
}

void
StartupWidget::Hide() noexcept
{
  countdown_timer.Cancel();
  RowFormWidget::Hide();
}

bool
StartupWidget::SetFocus() noexcept
{
  if (continue_button == nullptr)
    return false;
  continue_button->SetFocus();
  return true;
}

bool
StartupWidget::KeyPress(unsigned) noexcept
{
  CancelCountdown();
  return false;
}

bool
StartupWidget::Save(bool &changed) noexcept
{
  CancelCountdown();

  const char *path = field.GetValue();
  if (path == nullptr || *path == 0)
    return false;

  try {
    if (!Profile::SelectAtStartup(Path{path}))
      return false;
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }

  changed = true;
  return true;
}

void
StartupWidget::CancelCountdown() noexcept
{
  if (countdown == 0)
    return;
  countdown = 0;
  countdown_timer.Cancel();
  UpdateCaption();
}

void
StartupWidget::UpdateCaption() noexcept
{
  try {
    caption = FormatContinueCaption(countdown);
  } catch (...) {
    return;
  }
  if (continue_button != nullptr)
    continue_button->SetCaption(caption);
}

void
StartupWidget::OnTimer()
{
  if (countdown > 1) {
    --countdown;
    UpdateCaption();
    return;
  }

  /* the caption too: the dialog stays when the selection fails */
  CancelCountdown();
  dialog.SetModalResult(2);
}

namespace {

std::vector<StartupProfileFile>
ListProfiles(FileDataField &field)
{
  std::vector<StartupProfileFile> files;
  const unsigned n = field.GetNumFiles();
  for (unsigned i = 0; i < n; ++i) {
    const std::string &path = field.GetItem(i).path;
    if (path.empty())
      continue;
    files.push_back({path, File::GetLastModification(Path{path.c_str()})});
  }
  return files;
}

} // namespace

bool
ShowStartupDialog(UI::SingleWindow &parent, const DialogLook &look)
{
  LogString("Startup dialog");

  auto field = std::make_unique<FileDataField>();
  field->ScanDirectoryTop("*.prf");
  const auto files = ListProfiles(*field);

  const Path current = Profile::GetCurrentPath();
  if (files.empty() && current.IsNull()) {
    Profile::SetFiles(nullptr);
    return true;
  }

  const SystemSettings &system = GetSystemSettings();
  if (system.zeplor_behaviour && files.size() == 1) {
    const Path only{files.front().path.c_str()};
    if (ProfileFileHasPassword(only) == ProfileHasPassword::NO &&
        Profile::SelectAtStartup(only))
      return true;
  }

  const std::string selected =
    PreselectStartupProfile(files,
                            current.IsNull() ? std::string_view{}
                                             : current.ToStringView(),
                            system.last_profile);
  if (!selected.empty())
    field->SetValueByPath(selected);

  const unsigned countdown =
    GetStartupCountdown(GetCommandLineOptions().startup_timeout,
                        system.zeplor_behaviour, Path{selected.c_str()});

  WidgetDialog dialog(WidgetDialog::Full{}, parent, look, {});
  auto logo = std::make_unique<LogoQuitWidget>(look, [&dialog]{
    dialog.SetModalResult(UI::ModalForm::RESULT_CANCEL);
  });
  auto form = std::make_unique<StartupWidget>(look, dialog, std::move(field),
                                              countdown);
  dialog.SetWidget(std::make_unique<TwoWidgets>(std::move(logo),
                                                std::move(form), true));
  return dialog.ShowModal() == 2;
}
