#pragma once

#include "Cache.hpp"
#include "DownloadGlue.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Weather/PageEditor.hpp"

#include <vector>

class Button;

/**
 * The EDL tab of the weather dialog: the cached days with the precache
 * and clean-up, "Auto update", and the EDL time and level of the page
 * being edited.
 */
class EdlSettingsWidget final : public RowFormWidget, public EDL::DownloadListener {
public:
  enum Rows : unsigned {
    CACHED_DAY, AUTO_UPDATE, PRECACHE, CLEAN, SPACER1, TIME, LEVEL,
    APPLY, ADD_PAGE, SPACER2, PAGES_SETUP,
  };

private:
  std::vector<EDL::CachedDay> days;
  EDL::DownloadGlue *glue = nullptr;
  WeatherPageEditor editor;

  Button *precache_button = nullptr, *clean_button = nullptr;
  Button *apply_button = nullptr, *add_page_button = nullptr;

public:
  explicit EdlSettingsWidget(const DialogLook &look) noexcept
    :RowFormWidget(look) {}
  ~EdlSettingsWidget() noexcept override;

  /** The tab's widget while one is prepared. */
  static EdlSettingsWidget *GetPrepared() noexcept;

  const std::vector<EDL::CachedDay> &GetDays() const noexcept {
    return days;
  }

  const WeatherPageEditor &GetEditor() const noexcept {
    return editor;
  }

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  bool Save(bool &changed) noexcept override;

  /* EDL::DownloadListener */
  void OnDownloadComplete(const EDL::DownloadResult &result) override;

  /** The list of days again, and everything that depends on it. */
  void Rebuild() noexcept;

  void OnPrecache();
  void OnClean();
  void OnAutoUpdateChanged() noexcept;
  void OnTimeClicked();
  void OnLevelClicked();

private:
  void UpdatePrecacheButton() noexcept;
  void RefreshPageRows() noexcept;
  bool IsAutoUpdate() const noexcept;
};
