#include "FilePicker.hpp"
#include "ListPicker.hpp"
#include "FileMultiSelectWidget.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <algorithm>
#include <cstdio>

static constexpr int RESULT_OK = 2;

bool
CanDownloadFileType(FileType type) noexcept
{
  return type != FileType::UNKNOWN && type != FileType::IGC;
}

static FileType
SingleFileType(const std::vector<FileType> &types) noexcept
{
  return types.size() == 1 ? types.front() : FileType::UNKNOWN;
}

bool
FilePicker(const char *caption, FileDataField &df, const char *help_text,
           bool skip_if_empty)
{
  const ComboList list = df.CreateComboList(nullptr);
  const FileType type = SingleFileType(df.GetFileTypes());
  const bool download = CanDownloadFileType(type);
  const char *download_caption = download ? TranslateText("Download")
    : nullptr;

  if (list.size() == 0 && !download && skip_if_empty)
    return false;

  const int i = ComboPicker(caption, list, help_text, false, download_caption,
                            nullptr);
  if (i == -2) {
    const auto paths = show_download_file_picker(type);
    for (const auto &p : paths)
      df.SetValueByPath(p);
    return !paths.empty();
  }

  if (i < 0 || unsigned(i) >= list.size())
    return false;
  df.SetFromCombo(list[i].int_value, list[i].string_value.c_str());
  return true;
}

namespace {

/** A list above a fixed help text. */
class StaticHelpTextWidget final : public TwoWidgets {
  std::string text;

public:
  StaticHelpTextWidget(std::unique_ptr<Widget> list, std::string _text)
    :TwoWidgets(std::move(list), std::make_unique<TextWidget>(), true),
     text(std::move(_text)) {}

  void Show(const PixelRect &rc) override {
    TwoWidgets::Show(rc);
    static_cast<TextWidget &>(GetSecond()).SetText(text);
    TwoWidgets::Move(rc);
  }
};

} // namespace

static std::string
FileLabel(const FileMultiSelectWidget::FileItem &item)
{
  const Path base = Path(item.path.c_str()).GetBase();
  std::string name = base.c_str() != nullptr ? base.c_str() : item.path;
  if (!name.empty() && !File::Exists(Path(item.path.c_str()))) {
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%s [%s]", name.c_str(),
                  TranslateText("Not found"));
    CropIncompleteUTF8(buffer);
    name = buffer;
  }
  return name;
}

bool
MultiFilePicker(const char *caption, MultiFileDataField &df,
                const char *help_text)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Auto{}, *main, look,
                      caption != nullptr ? caption : "");
  FileDataField &files = df.GetFileDataField();
  auto widget = std::make_unique<FileMultiSelectWidget>(
    df, FileLabel, caption != nullptr ? caption : "",
    help_text != nullptr ? help_text : "");
  FileMultiSelectWidget &list = *widget;
  if (help_text != nullptr && *help_text != 0)
    dialog.SetWidget(std::make_unique<StaticHelpTextWidget>(std::move(widget),
                                                            help_text));
  else
    dialog.SetWidget(std::move(widget));

  dialog.AddButton(TranslateText("OK"), RESULT_OK);

  const FileType type = df.GetFileType();
  if (CanDownloadFileType(type))
    dialog.AddButton(TranslateText("Download"), [&]{
      for (const auto &p : show_download_file_picker(type))
        df.AddDownloadedFile(p);
      files.Sort(2, false);
      list.Refresh();
    });

  Button &toggle = dialog.AddButton(TranslateText("Select all"), [&]{
    if (list.GetSelectedCount() > 0)
      list.SetAllSelected(false);
    else
      list.SelectAllFiles();
  });
  auto update_toggle = [&]{
    toggle.SetCaption(look.button, list.GetSelectedCount() > 0 ? TranslateText("Select none")
                                    : TranslateText("Select all"));
  };
  list.on_selection_changed = update_toggle;
  update_toggle();

  dialog.AddButton(TranslateText("Cancel"), UI::ModalForm::RESULT_CANCEL);

  if (dialog.ShowModal() != RESULT_OK) {
    df.RestoreSelection();
    return false;
  }

  const auto selected = list.GetSelectedPaths();
  for (const auto &p : std::vector<std::string>(df.GetPathFiles()))
    if (std::find(selected.begin(), selected.end(), p) == selected.end())
      df.RemoveValue(p);
  for (const auto &p : selected)
    df.AddValueUnique(p);
  return true;
}
