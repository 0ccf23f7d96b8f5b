#pragma once

#include "Weather/ControlsModel.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class SkySightClient;
struct PageLayout;
namespace SkySight { struct Layer; }

namespace WeatherMapOverlay {

/**
 * The controls bar of a SkySight page: the forecast step (or the live
 * state) and the layer.  The page layout holds the lasting state.
 */
class SkySightControlsModel final : public ControlsModel {
  std::shared_ptr<SkySightClient> client;
  UI::PeriodicTimer countdown_timer{[this]{ OnCountdown(); }};
  bool countdown_shown = false;

public:
  explicit SkySightControlsModel(std::shared_ptr<SkySightClient> _client) noexcept
    :client(std::move(_client)) {}
  ~SkySightControlsModel() noexcept override;

  void OnShow() override;
  void OnHide() override;
  void FormatTimeLabel(char *buffer) override;
  void FormatFieldLabel(char *buffer) override;
  bool IsTimeLabelHighlighted() override;
  bool IsTimeStepEnabled() override;
  bool IsFieldLabelHighlighted() override;
  bool StepTime(int delta) override;
  bool StepField(int delta) override;
  bool IsTimeAuto() override;
  void SetTimeAuto(bool value) override;
  void ApplyAutoTime() override;
  int GetTimeClickAction() override;
  void ShowTimePicker() override;
  int GetFieldClickAction() override { return 1; }
  void RequestTimeAuto() override;
  int ShowFieldPicker() override;
  void OnSelectionChanged() override {}
  void EnableTimeAuto() override;

  /** The countdown tick (public so that tests drive it). */
  void OnCountdown() noexcept;

  void ApplyPageChange(const PageLayout &page);

  /** 0 nothing, 1 a time was chosen */
  int ShowSkySightTimePicker();

  /** 0 cancelled, 1 a layer chosen, 2 open the weather dialog */
  int ShowSkySightLayerPicker();

private:
  /** the layer @p page resolves to, or null */
  const SkySight::Layer *Resolve(const PageLayout &page) const noexcept;
  bool NeedsTicking(const PageLayout *page) const noexcept;
  void Save(PageLayout &page);
};

/** The forecast times of a layer as the bar offers them: ascending,
    each once, "pfdtot" one a UTC day. */
std::vector<std::int64_t>
GetSkySightTimeList(const SkySight::Layer &layer);

/** The index of @p time in @p list ("pfdtot": of its UTC day); -1. */
int
FindSkySightTime(const SkySight::Layer &layer,
                 const std::vector<std::int64_t> &list,
                 std::int64_t time) noexcept;

/** "YYYY-MM-DD HH:MM" UTC, for "pfdtot" the date only. */
void
FormatSkySightStepText(const SkySight::Layer &layer, std::int64_t time,
                       char *buffer, std::size_t size) noexcept;

} // namespace WeatherMapOverlay
