#include "ProfileDialogs.hpp"
#include "Dialogs/Plane/PlaneDialogs.hpp"

#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileFile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/ProfilePassword.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/ExitAction.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

void
ShowError(std::exception_ptr e, const char *caption)
{
  const std::string text = e ? GetFullMessage(e) : "Unknown exception";
  show_message_box(text.c_str(), caption, MB_OK | MB_ICONERROR);
}

/** Creates an empty file only when none exists (0600, as profiles are
    written). */
bool
CreateExclusive(const std::string &path) noexcept
{
  const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  close(fd);
  return true;
}

/**
 * Asks for a profile name; the new file's path in the profiles directory
 * of the primary data directory, or empty when the pilot cancelled or the
 * name was refused (the pilot was told).
 */
std::string
AskProfilePath()
{
  char name[64] = "";
  if (!DataFieldEditors::text_entry(TranslateText("Profile name"), name,
                                    sizeof(name), DataFieldEditors::AllowedCharacters{}) ||
      *name == 0)
    return {};

  if (!IsPlainFileName(name)) {
    const std::string text =
      fmt::format(fmt::runtime(TranslateText("The name \"{}\" cannot be used as a file name.")),
                  name);
    show_message_box(text.c_str(), TranslateText("Profile name"),
                     MB_OK | MB_ICONWARNING);
    return {};
  }

  std::string file = std::string(name) + ".prf";
  const AllocatedPath path = GetLocalFilePath(FileType::PROFILE, file.c_str());
  return path.IsNull() ? std::string{} : std::string{path.c_str()};
}

void
ShowExists(const std::string &path)
{
  const std::string name{Path{path.c_str()}.GetBase().c_str()};
  show_message_box(name.c_str(), TranslateText("File exists already."),
                   MB_OK | MB_ICONWARNING);
}

class ProfileListWidget final : public TextListWidget {
  struct ListItem {
    std::string name;
    std::string path;
  };

  const bool select_mode;
  const std::string current;
  bool activated = false;

  WidgetDialog *dialog = nullptr;
  Button *activate_button = nullptr, *password_button = nullptr,
    *copy_button = nullptr, *delete_button = nullptr;
  std::vector<ListItem> list;

public:
  ProfileListWidget(bool _select_mode, Path _current)
    :select_mode(_select_mode),
     current(_current.IsNull() ? "" : _current.c_str()) {}

  bool WasActivated() const noexcept { return activated; }

  void CreateButtons(WidgetDialog &_dialog) {
    dialog = &_dialog;
    if (!select_mode)
      activate_button = &dialog->AddButton(TranslateTextInContext("Button", "Activate"),
                                           [this]{ ActivateClicked(); });
    dialog->AddButton(TranslateTextInContext("Button", "New"), [this]{ NewClicked(); });
    password_button = &dialog->AddButton(TranslateTextInContext("Button", "Password"),
                                         [this]{ PasswordClicked(); });
    copy_button = &dialog->AddButton(TranslateTextInContext("Button", "Copy"),
                                     [this]{ CopyClicked(); });
    delete_button = &dialog->AddButton(TranslateTextInContext("Button", "Delete"),
                                       [this]{ DeleteClicked(); });
  }

  void UpdateList() {
    list.clear();
    struct Visitor final : File::Visitor {
      std::vector<ListItem> &list;
      explicit Visitor(std::vector<ListItem> &_list) noexcept :list(_list) {}
      void Visit(Path path, Path filename) override {
        std::string name{filename.c_str()};
        if (name.size() > 31)
          name.resize(31);
        list.push_back({std::move(name), path.c_str()});
      }
    } visitor{list};
    VisitDataFiles("*.prf", visitor);

    std::sort(list.begin(), list.end(), [](const ListItem &a, const ListItem &b) {
      return std::strcoll(a.name.c_str(), b.name.c_str()) < 0;
    });

    if (!IsDefined())
      return;
    GetList().SetLength(list.size());
    GetList().Invalidate();
    const bool any = !list.empty();
    for (Button *b : {activate_button, password_button, copy_button, delete_button})
      if (b != nullptr)
        b->SetEnabled(any);
    if (dialog != nullptr)
      dialog->GetButtonPanel().KeepSelectionUsable();
  }

  void SelectPath(const std::string &path) noexcept {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const ListItem &i) { return i.path == path; });
    if (it != list.end() && IsDefined())
      GetList().SetCursorIndex(unsigned(it - list.begin()));
  }

  [[gnu::pure]] const ListItem *Current() const noexcept {
    if (!IsDefined())
      return nullptr;
    const unsigned i = GetList().GetCursorIndex();
    return i < list.size() ? &list[i] : nullptr;
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    TextListWidget::Prepare(parent, rc);
    UpdateList();
  }

  const char *GetRowText(unsigned i) const noexcept override {
    return i < list.size() ? list[i].name.c_str() : nullptr;
  }

  bool CanActivateItem(unsigned i) const noexcept override {
    return select_mode && i < list.size();
  }

  void OnActivateItem(unsigned) noexcept override {
    if (select_mode && dialog != nullptr)
      dialog->SetModalResult(2);
  }

private:
  void ActivateClicked() {
    const ListItem *item = Current();
    if (item == nullptr)
      return;
    if (item->path == current) {
      show_message_box(TranslateText("This profile is already in use."),
                       TranslateText("Activate"), MB_OK | MB_ICONINFORMATION);
      return;
    }
    if (!Profile::SwitchFile(Path{item->path.c_str()})) {
      show_message_box(TranslateText("Failed to activate the profile."),
                       TranslateText("Activate"), MB_OK | MB_ICONERROR);
      return;
    }
    activated = true;
    if (dialog != nullptr)
      dialog->SetModalResult(2);
  }

  void NewClicked() {
    const std::string path = AskProfilePath();
    if (path.empty())
      return;
    if (!CreateExclusive(path)) {
      ShowExists(path);
      return;
    }
    UpdateList();
    SelectPath(path);
  }

  /** Loads the selected profile and checks its password. */
  bool LoadChecked(ProfileMap &map, const char *load_error_caption) {
    const ListItem *item = Current();
    if (item == nullptr)
      return false;
    try {
      Profile::LoadFile(map, Path{item->path.c_str()});
    } catch (...) {
      ShowError(std::current_exception(), load_error_caption);
      return false;
    }
    return IsPasswordAccepted(CheckProfilePassword(map));
  }

  void CopyClicked() {
    ProfileMap map;
    if (!LoadChecked(map, TranslateText("Failed to load file.")))
      return;
    const std::string path = AskProfilePath();
    if (path.empty())
      return;
    if (File::Exists(Path{path.c_str()})) {
      ShowExists(path);
      return;
    }
    try {
      Profile::SaveFile(map, Path{path.c_str()});
    } catch (...) {
      ShowError(std::current_exception(), TranslateText("Failed to save file."));
      return;
    }
    UpdateList();
    SelectPath(path);
  }

  void PasswordClicked() {
    ProfileMap map;
    if (!LoadChecked(map, TranslateText("Failed to load file.")))
      return;
    const std::string path = Current()->path;
    try {
      if (!SetProfilePassword(map))
        return;
      Profile::SaveFile(map, Path{path.c_str()});
    } catch (...) {
      ShowError(std::current_exception(), TranslateText("Failed to save file."));
    }
  }

  void DeleteClicked() {
    const ListItem *item = Current();
    if (item == nullptr)
      return;
    const std::string path = item->path;
    std::string name = item->name;
    if (name.size() > 4)
      name.resize(name.size() - 4);

    ProfileMap map;
    try {
      Profile::LoadFile(map, Path{path.c_str()});
    } catch (...) {
      ShowError(std::current_exception(), TranslateText("Password"));
      return;
    }

    switch (CheckProfilePassword(map)) {
    case ProfilePasswordResult::NONE: {
      const std::string question =
        fmt::format(fmt::runtime(TranslateText("Delete \"{}\"?")), name);
      if (show_message_box(question.c_str(), TranslateText("Delete"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
      break;
    }
    case ProfilePasswordResult::MATCH:
      break;
    case ProfilePasswordResult::MISMATCH:
      IsPasswordAccepted(ProfilePasswordResult::MISMATCH);
      return;
    case ProfilePasswordResult::CANCEL:
      return;
    }

    File::Delete(Path{path.c_str()});
    UpdateList();
  }
};

} // namespace

std::optional<std::string>
ShowProfileManagerDialog(Path current, Path select)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return std::nullopt;

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Profiles"));
  auto widget = std::make_unique<ProfileListWidget>(false, current);
  ProfileListWidget &list = *widget;
  list.CreateButtons(dialog);
  dialog.AddButton(TranslateText("Close"), 2);
  dialog.GetButtonPanel().StartSelection(0);
  dialog.SetWidget(std::move(widget));
  if (!select.IsNull())
    list.SelectPath(select.c_str());
  dialog.ShowModal();

  if (!list.WasActivated())
    return std::nullopt;
  /* the dialog's widget is gone with the dialog only after return */
  if (const auto *item = list.Current())
    return item->path;
  return std::nullopt;
}

std::optional<std::string>
SelectProfileDialog(Path select)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return std::nullopt;

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Select profile"));
  auto widget = std::make_unique<ProfileListWidget>(true, nullptr);
  ProfileListWidget &list = *widget;
  dialog.AddButton(TranslateText("Select"), 2);
  list.CreateButtons(dialog);
  dialog.AddButton(TranslateText("Cancel"), 3);
  dialog.GetButtonPanel().StartSelection(0);
  dialog.SetWidget(std::move(widget));
  if (!select.IsNull())
    list.SelectPath(select.c_str());

  if (dialog.ShowModal() != 2)
    return std::nullopt;
  if (const auto *item = list.Current())
    return item->path;
  return std::nullopt;
}

void
RunProfileManager()
{
  const Path current = Profile::GetCurrentPath();
  const std::string current_copy = current.IsNull() ? "" : current.c_str();
  const auto activated =
    ShowProfileManagerDialog(Path{current_copy.c_str()}, Path{current_copy.c_str()});
  if (activated)
    ConfirmRestart(TranslateText("The profile was changed."));
}
