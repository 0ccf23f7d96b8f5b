#pragma once

#include "XCThermAutoSwitch.hpp"
#include "XCThermAPI.hpp"
#include "Weather/ControlsModel.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct MoreData;
struct PageLayout;
class XCThermAPI;

namespace XCTherm {

/**
 * The layer and hour of the controls bar of an XC Therm page, kept in
 * step with the caches, the index and (when the settings allow) the
 * aircraft's altitude and the clock.  Every change goes into the view
 * state and the current page.  UI thread only.
 */
class XCThermControlsModel {
public:
  /** Shared with the callbacks of downloads and index fetches, which
      may arrive after the model is gone. */
  struct CallbackGate {
    std::mutex lock;
    bool alive = true;
  };

  using ChangeCallback = std::function<void()>;

private:
  int layer = 0;
  unsigned hour = 0;

  std::vector<unsigned> cached_hours, forecast_hours;
  bool index_ready = false;
  /** everything was refreshed with the index at hand */
  bool index_seen = false;
  int settings_layer = -1;
  std::vector<bool> available;

  XCThermAutoSwitch auto_switch;
  ChangeCallback on_change;
  std::shared_ptr<CallbackGate> gate = std::make_shared<CallbackGate>();
  bool configured = false;

public:
  XCThermControlsModel() noexcept = default;
  ~XCThermControlsModel() noexcept;

  XCThermControlsModel(const XCThermControlsModel &) = delete;
  XCThermControlsModel &operator=(const XCThermControlsModel &) = delete;

  void Prepare(ChangeCallback callback);

  int GetLayer() const noexcept {
    return layer;
  }

  unsigned GetHour() const noexcept {
    return hour % 24;
  }

  const std::vector<unsigned> &GetCachedHours() const noexcept {
    return cached_hours;
  }

  const XCThermAutoSwitch &GetAutoSwitch() const noexcept {
    return auto_switch;
  }

  bool IsLayerFixed() const noexcept {
    return auto_switch.IsLayerFixed();
  }

  bool IsTimeFixed() const noexcept {
    return auto_switch.IsTimeFixed();
  }

  /** The settings' auto switch. */
  [[gnu::pure]] bool IsEnabled() const noexcept;

  bool IsTimeAuto() const noexcept {
    return IsEnabled() && !IsTimeFixed();
  }

  bool IsLayerAuto() const noexcept {
    return IsEnabled() && !IsLayerFixed();
  }

  /** The cache has the layer's slice at the hour. */
  bool HasData() const noexcept;

  /** The bar shown again. */
  void OnShow();

  void FormatTimeLabel(char buffer[64]);
  void FormatLayerLabel(char buffer[64]);

  void StepTime(int delta);
  bool StepLayer(int delta);

  void SetTimeAuto(bool on);
  void SetLayerAuto(bool on, const MoreData &basic);

  /** The pilot switched automatic time on: now, shown and saved. */
  void EnableTimeAuto();

  /** The pilot switched the automatic layer on: the band of the
      altitude at once. */
  void EnableLayerAuto(const MoreData &basic);

  /** After a picker: the view state as the picker left it. */
  void ReloadFromViewState();

  void ShowSelection();

  /** Feeds the auto switch. */
  void OnGPSUpdate(const MoreData &basic);

private:
  void Changed() {
    if (on_change)
      on_change();
  }

  /** Runs @p f with the model unless it is gone. */
  std::function<void()> Guarded(void (XCThermControlsModel::*f)());

  void Reset();
  void LoadViewState();
  void UpdateAvailability();
  void Clamp() noexcept;
  void RefreshCachedHours();
  bool IsUsable(unsigned i) const;
  int FirstCachedLayer() const;
  /** @p fetch: the automatic fetch also when the settings layer
      stayed */
  void SyncSettingsLayer(bool fetch = true);
  void MaybeFetch();
  void RefreshEverything();
  void RefreshAfterJob();
  void ShowUnlessShown();
  void ConfigureAutoSwitch();
  void AutoTimeNow();
  void AutoLayerNow(const MoreData &basic);
  void Save();

  void OnLayerChosen(unsigned i);
  void OnHourChosen(unsigned h);
};

/**
 * XCThermAPI::Prepare() (or only ApplySettings() with @p full false)
 * unless a run is going: it reads the session and the index on the I/O
 * thread.  Settings changed meanwhile are applied at the next one.
 */
void
PrepareWhenIdle(const XCThermSettings &settings, bool full = true);

/** The controls bar's model, the page title's part and the weather
    dialog's tab of XC Therm, into the weather registry. */
void
RegisterXCThermFrame();

/** ", XC Therm Auto", ", XC Therm <layer>" */
void
AppendTitle(const PageLayout &layout, std::string &title);

} // namespace XCTherm

namespace WeatherMapOverlay {

/** The controls bar of an XC Therm page. */
class XcthermControlsModel final : public ControlsModel {
  XCTherm::XCThermControlsModel model;
  bool prepared = false;

public:
  XCTherm::XCThermControlsModel &GetModel() noexcept {
    return model;
  }

  void OnShow() override;
  void OnHide() override;
  void FormatTimeLabel(char *buffer) override;
  void FormatFieldLabel(char *buffer) override;
  bool IsTimeLabelHighlighted() override;
  bool IsTimeStepEnabled() override { return true; }
  bool IsFieldLabelHighlighted() override;
  bool StepTime(int delta) override;
  bool StepField(int delta) override;
  bool IsTimeAuto() override;
  void SetTimeAuto(bool value) override;
  void ApplyAutoTime() override {}
  bool HasFieldAuto() override { return true; }
  bool IsFieldAuto() override;
  void SetFieldAuto(bool value) override;
  void ApplyAutoField() override {}
  int GetTimeClickAction() override { return 2; }
  void ShowTimePicker() override;
  int GetFieldClickAction() override { return 1; }
  void RequestTimeAuto() override;
  void EnableFieldAuto() override;
  int ShowFieldPicker() override;
  void OnSelectionChanged() override;
  void OnGPSUpdate(const MoreData &basic) override;
  void EnableTimeAuto() override;
};

} // namespace WeatherMapOverlay
