#pragma once

#include <functional>

struct MoreData;

namespace WeatherMapOverlay {

/** What a model tells the controls bar after a change of its own. */
enum class ControlsUpdate : unsigned {
  /** the state changed, nothing new to draw */
  REFRESH = 1,
  /** the selection changed: apply it and redraw the map */
  APPLY = 2,
};

/**
 * The state behind the controls bar of one forecast kind: a time cell
 * and a field cell.  Models are made anew each time a page is applied,
 * so their lasting state lives in the page layout or in globals of the
 * kind.  All calls come from the UI thread.
 */
class ControlsModel {
  std::function<void(ControlsUpdate)> change_callback;

public:
  virtual ~ControlsModel() noexcept = default;

  /** Set by the bar that owns the model; empty before and after. */
  void SetChangeCallback(std::function<void(ControlsUpdate)> f) noexcept {
    change_callback = std::move(f);
  }

  /** Tells the bar; nothing without one. */
  void Notify(ControlsUpdate u) {
    if (change_callback)
      change_callback(u);
  }

  virtual void OnShow() {}
  virtual void OnHide() {}

  /** Both write at most 63 characters and a NUL into a 64-byte buffer. */
  virtual void FormatTimeLabel(char *buffer) = 0;
  virtual void FormatFieldLabel(char *buffer) = 0;

  virtual bool IsTimeLabelHighlighted() = 0;
  virtual bool IsTimeStepEnabled() { return true; }
  virtual bool IsFieldLabelHighlighted() = 0;

  /** @return whether anything changed */
  virtual bool StepTime(int delta) = 0;
  virtual bool StepField(int delta) = 0;

  virtual bool IsTimeAuto() = 0;
  virtual void SetTimeAuto(bool value) = 0;

  /** Brings the time in line with the clock after automatic time was
      switched on. */
  virtual void ApplyAutoTime() = 0;

  virtual bool HasFieldAuto() { return false; }
  virtual bool IsFieldAuto() { return false; }
  virtual void SetFieldAuto(bool) {}
  virtual void ApplyAutoField() {}

  /** 0 nothing, 1 switch to automatic time, 2 open the time picker,
      3 open the weather dialog */
  virtual int GetTimeClickAction() { return 1; }
  virtual void ShowTimePicker() {}

  /** 1 opens the field picker, anything else nothing */
  virtual int GetFieldClickAction() { return 0; }

  virtual void RequestTimeAuto() {}
  virtual void EnableFieldAuto() {}

  /** @return 1 when the caller should open the weather dialog instead */
  virtual int ShowFieldPicker() { return 0; }

  virtual void OnSelectionChanged() = 0;

  /** A new basic record, forwarded by the bar while it is shown. */
  virtual void OnGPSUpdate(const MoreData &) {}

  virtual void EnableTimeAuto() {
    SetTimeAuto(true);
    ApplyAutoTime();
    Notify(ControlsUpdate::APPLY);
  }
};

} // namespace WeatherMapOverlay
