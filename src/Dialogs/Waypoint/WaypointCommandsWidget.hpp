#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

class WndForm;
class Waypoints;
class ProtectedTaskManager;
struct WaypointDetailsResult;

/** The commands page of the waypoint details. */
class WaypointCommandsWidget final : public RowFormWidget {
  WndForm *const form;
  Waypoints *const waypoints;
  const WaypointPtr waypoint;
  ProtectedTaskManager *const task_manager;
  const bool allow_editing;
  WaypointDetailsResult &result;

public:
  enum Row : unsigned {
    REPLACE, INSERT, APPEND, REMOVE, HOME, PAN, ACTIVE_FREQUENCY,
    STANDBY_FREQUENCY, EDIT,
  };

  WaypointCommandsWidget(const DialogLook &look, WndForm *_form,
                         Waypoints *_waypoints, WaypointPtr _waypoint,
                         ProtectedTaskManager *_task_manager,
                         bool _allow_editing,
                         WaypointDetailsResult &_result) noexcept
    :RowFormWidget(look), form(_form), waypoints(_waypoints),
     waypoint(std::move(_waypoint)), task_manager(_task_manager),
     allow_editing(_allow_editing), result(_result) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

private:
  void Close();
  void SetHome();
  void PanTo();
  void Edit();
};
