#pragma once

#include "Weather/ControlsModel.hpp"

namespace WeatherMapOverlay {

/** The controls bar of RASP pages: the forecast time and the parameter. */
class RaspControlsModel final : public ControlsModel {
  /** the local quarter hour last applied in automatic mode */
  int current_slot = -1;

public:
  void OnShow() override;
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
  void OnGPSUpdate(const MoreData &basic) override;
  void EnableTimeAuto() override;
};

} // namespace WeatherMapOverlay

/** Registers the RASP kind's controls model and title part. */
void
RegisterRaspOverlay() noexcept;
