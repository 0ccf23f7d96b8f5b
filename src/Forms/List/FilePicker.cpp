#include "FilePicker.hpp"
#include "ListPicker.hpp"
#include "ListWidget.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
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

/** The plain multi-select list of the multi-file picker. */
class FileSelectWidget final : public MultiSelectListWidget {
  FileDataField &files;
  TextRowRenderer row;
  std::vector<std::string> labels;
  std::function<void()> on_changed;

public:
  FileSelectWidget(FileDataField &_files,
                   const std::vector<std::string> &selection)
    :files(_files) {
    Rebuild(selection);
  }

  void SetOnChanged(std::function<void()> f) { on_changed = std::move(f); }

  void Rebuild(const std::vector<std::string> &selection) {
    const unsigned n = files.GetNumFiles();
    labels.clear();
    SetSelectionSize(n);
    for (unsigned i = 0; i < n; ++i) {
      const auto &item = files.GetItem(i);
      std::string name(item.GetFileName());
      if (!name.empty() && !File::Exists(Path(item.path.c_str()))) {
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), "%s [%s]", name.c_str(),
                      TranslateText("Not found"));
        CropIncompleteUTF8(buffer);
        name = buffer;
      }
      labels.push_back(std::move(name));
      SetSelected(i, std::find(selection.begin(), selection.end(),
                               item.path) != selection.end());
    }
    if (IsDefined()) {
      GetList().SetLength(n);
      GetList().Invalidate();
    }
  }

  unsigned GetCount() const noexcept { return unsigned(labels.size()); }

  [[gnu::pure]] bool AnySelected() const noexcept {
    for (unsigned i = 0; i < labels.size(); ++i)
      if (IsSelected(i))
        return true;
    return false;
  }

  void SelectAll(bool value) noexcept {
    for (unsigned i = 0; i < labels.size(); ++i)
      SetSelected(i, value);
    if (IsDefined())
      GetList().Invalidate();
    OnSelectionChanged();
  }

  std::vector<std::string> GetSelectedPaths() {
    std::vector<std::string> paths;
    for (unsigned i = 0; i < labels.size(); ++i)
      if (IsSelected(i))
        paths.push_back(files.GetItem(i).path);
    return paths;
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    const unsigned h = look.text_font.IsDefined()
      ? row.CalculateLayout(look.text_font) : 20;
    CreateList(parent, look, rc, h).SetLength(unsigned(labels.size()));
    MultiSelectListWidget::Prepare(parent, rc);
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override {
    if (index < labels.size())
      DrawCheckRow(canvas, rc, labels[index], IsSelected(index));
  }

protected:
  void OnSelectionChanged() noexcept override {
    if (on_changed)
      on_changed();
  }
};

} // namespace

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
  auto widget = std::make_unique<FileSelectWidget>(files, df.GetPathFiles());
  FileSelectWidget &list = *widget;
  dialog.SetWidget(std::move(widget));
  (void)help_text;

  dialog.AddButton(TranslateText("OK"), RESULT_OK);

  const FileType type = df.GetFileType();
  if (CanDownloadFileType(type))
    dialog.AddButton(TranslateText("Download"), [&]{
      auto selection = list.GetSelectedPaths();
      for (const auto &p : show_download_file_picker(type)) {
        df.AddDownloadedFile(p);
        if (std::find(selection.begin(), selection.end(), p) ==
            selection.end())
          selection.push_back(p);
      }
      files.Sort(2, false);
      list.Rebuild(selection);
    });

  Button &toggle = dialog.AddButton(TranslateText("Select all"), [&]{
    list.SelectAll(!list.AnySelected());
  });
  auto update_toggle = [&]{
    toggle.SetCaption(look.button, TranslateText(list.AnySelected()
                                                 ? "Select none"
                                                 : "Select all"));
  };
  list.SetOnChanged(update_toggle);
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
