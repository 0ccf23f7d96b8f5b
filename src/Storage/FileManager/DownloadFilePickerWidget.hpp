#pragma once

#include "DownloadFilePicker.hpp"
#include "Storage/Download/DownloadManager.hpp"
#include "Storage/Repository/FileRepository.hpp"
#include "Storage/Repository/RepositoryGlue.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Window/Notify.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <vector>


/**
 * The "Download" picker: the filter rows, then the list of the matching
 * repository files of one type, each with a check box.
 */
class DownloadFilePickerWidget final : public RowFormWidget,
                                       ListItemRenderer, ListCursorHandler,
                                       DataFieldListener,
                                       Net::DownloadListener {
  WidgetDialog &dialog;
  const FileType type;
  const bool area_filter;
  DownloadDeviceFilter *const device;

  int countries_row = -1, search_row = -1, device_row = -1;

  ListControl *list = nullptr;
  TwoTextRowsRenderer row_renderer;

  FileRepository repository;
  std::vector<AvailableFile> files;
  std::vector<std::uint8_t> selected;
  bool repository_empty = false;

  std::mutex mutex;
  std::exception_ptr index_error;
  bool repository_reload = false, index_failed = false;

  UI::Notify download_complete_notify{[this]{ OnDownloadNotification(); }};

  Button *download_button = nullptr, *select_button = nullptr;

public:
  std::vector<std::string> downloaded;

  DownloadFilePickerWidget(WidgetDialog &_dialog, FileType _type,
                           DownloadDeviceFilter *_device) noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()), dialog(_dialog), type(_type),
     area_filter(DownloadTypeHasAreaFilter(_type)), device(_device) {}

  ~DownloadFilePickerWidget() noexcept {
    Net::DownloadManager::RemoveListener(*this);
  }

  const std::vector<AvailableFile> &GetFiles() const noexcept {
    return files;
  }

  bool IsRepositoryEmpty() const noexcept {
    return repository_empty;
  }

  void CreateButtons() {
    download_button = &dialog.AddButton(TranslateTextInContext("Button", "Download"),
                                        [this]{ Download(); });
    select_button = &dialog.AddButton(TranslateTextInContext("Button", "Select all"),
                                      [this]{ ToggleAll(); });
    UpdateButtons();
  }

  void Download();

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

  void Unprepare() noexcept override {
    Net::DownloadManager::RemoveListener(*this);
    download_complete_notify.ClearNotification();
    RowFormWidget::Unprepare();
  }

  bool KeyPress(unsigned key_code) noexcept override {
    if (key_code == SDLK_SPACE && list != nullptr && list->HasFocus() &&
        !files.empty()) {
      Toggle(list->GetCursorIndex());
      return true;
    }
    return RowFormWidget::KeyPress(key_code);
  }

  /* ListItemRenderer */
  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;
  unsigned GetRowHeight() const noexcept override {
    return row_renderer.GetRowHeight();
  }

  /* ListCursorHandler */
  bool CanActivateItem(unsigned) const noexcept override {
    return true;
  }

  void OnActivateItem(unsigned index) noexcept override {
    if (files.empty()) {
      if (repository_empty)
        RequestRepositoryDownload(true, true, true);
      return;
    }
    Toggle(index);
  }

private:
  void Toggle(unsigned index) noexcept {
    if (index >= selected.size())
      return;
    selected[index] = !selected[index];
    if (list != nullptr)
      list->Invalidate();
    UpdateButtons();
  }

  bool AnySelected() const noexcept {
    return std::any_of(selected.begin(), selected.end(),
                       [](std::uint8_t s){ return s != 0; });
  }

  void ToggleAll() noexcept {
    const bool value = !AnySelected();
    std::fill(selected.begin(), selected.end(), value);
    if (list != nullptr)
      list->Invalidate();
    UpdateButtons();
  }

  void UpdateButtons() noexcept {
    if (download_button != nullptr)
      download_button->SetEnabled(!files.empty() || repository_empty);
    if (select_button != nullptr) {
      select_button->SetCaption(AnySelected()
                                ? TranslateTextInContext("Button", "Select none")
                                : TranslateTextInContext("Button", "Select all"));
      select_button->SetEnabled(!files.empty());
    }
  }

  void Refilter() noexcept;

  void OnDownloadNotification() noexcept;

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override {
    if (search_row >= 0 && &df == &GetDataField(search_row))
      DownloadFilter::SetSearchText(static_cast<DataFieldString &>(df).GetValue());
    else if (device_row >= 0 && device != nullptr &&
             &df == &GetDataField(device_row))
      device->enabled = GetValueBoolean(device_row);
    Refilter();
  }

  /* DownloadListener */
  void OnDownloadAdded(const char *, int64_t, int64_t) noexcept override {}

  void OnDownloadComplete(const char *path) noexcept override {
    const auto base = DownloadBaseName(path);
    if (base != "repository" && !base.starts_with("user_repository_"))
      return;
    {
      const std::lock_guard lock{mutex};
      repository_reload = true;
      if (base == "repository")
        index_failed = false;
    }
    download_complete_notify.SendNotification();
  }

  void OnDownloadError(const char *path,
                       std::exception_ptr error) noexcept override {
    if (DownloadBaseName(path) != "repository")
      return;
    {
      const std::lock_guard lock{mutex};
      index_error = std::move(error);
      index_failed = true;
    }
    download_complete_notify.SendNotification();
  }
};

