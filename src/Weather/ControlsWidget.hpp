#pragma once

#include "ControlsModel.hpp"
#include "Forms/Widget/CursorBarWidget.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"

#include <memory>

class UIBlackboard;

namespace WeatherMapOverlay {

/**
 * The bar under a map page with a forecast overlay: cell 0 the time,
 * cell 1 the field, each with "<" and ">" and a tappable label.  It owns
 * its model and listens to the UI blackboard while shown.
 */
class ControlsWidget : public CursorBarWidget, public NullBlackboardListener {
  std::unique_ptr<ControlsModel> model;

  UIBlackboard *blackboard = nullptr;
  BlackboardListener *listener = nullptr;

public:
  explicit ControlsWidget(std::unique_ptr<ControlsModel> model) noexcept;
  ~ControlsWidget() noexcept override;

  ControlsModel &GetModel() const noexcept {
    return *model;
  }

  void UpdateLabels() noexcept;

  /** Runs a "WeatherOverlay" argument ("time +", "field picker", ...). */
  void ExecuteCommand(const char *argument);

  void StepTimeBy(int delta);
  void StepFieldBy(int delta);
  void OnTimeLabel();
  void OnFieldLabel();
  void PickField();
  void ApplyChange();

  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Unprepare() noexcept override;

  void OnGPSUpdate(const MoreData &basic) override;

private:
  void OnModelUpdate(ControlsUpdate u);
  void Register() noexcept;
  void Unregister() noexcept;
};

/** The command number of a "WeatherOverlay" argument; 0 for anything
    that is not one of the known texts exactly. */
[[gnu::pure]] int
ParseWeatherOverlayCommand(const char *argument) noexcept;

/** Opens the weather dialog at the tab of the overlay in effect. */
void
ShowWeatherSetupForPage();

} // namespace WeatherMapOverlay

/** The "WeatherOverlay" input event: runs on the bottom bar while the
    page in effect is a map page with a forecast overlay. */
void
HandleWeatherOverlayEvent(const char *argument);
