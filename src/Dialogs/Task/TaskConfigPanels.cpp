#include "TaskConfigPanels.hpp"
#include "TaskChoices.hpp"
#include "Shell/Components.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/TaskPointKinds.hpp"
#include "Forms/UIGlobals.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace TaskConfigLogic {

const char *
GetZoneSizeCaption(unsigned point_type, bool finish) noexcept
{
  const auto line = finish ? TaskPointFactoryType::FinishLine
                           : TaskPointFactoryType::StartLine;
  return point_type == unsigned(line) ? N_("Gate width") : N_("Radius");
}

} // namespace TaskConfigLogic

namespace {

using std::chrono::seconds;

ProfileMap &
GetProfile() noexcept
{
  return Profile::GetMap();
}

bool
SaveDouble(const RowFormWidget &form, unsigned row, const char *key,
           double &value, UnitGroup group)
{
  if (!form.SaveValueUserUnit(row, value, group))
    return false;
  GetProfile().SetDouble(key, value);
  return true;
}

/* heights are whole metres */
bool
SaveHeight(const RowFormWidget &form, unsigned row, const char *key,
           unsigned &value)
{
  double v = value;
  if (!form.SaveValueUserUnit(row, v, UnitGroup::ALTITUDE))
    return false;
  const unsigned rounded = unsigned(std::lround(std::max(v, 0.)));
  if (rounded == value)
    return false;
  value = rounded;
  GetProfile().SetUnsigned(key, value);
  return true;
}

template<typename E>
bool
SaveEnum(const RowFormWidget &form, unsigned row, const char *key, E &value)
{
  if (!form.SaveValueEnum(row, value))
    return false;
  GetProfile().SetUnsigned(key, unsigned(value));
  return true;
}

bool
SaveDuration(const RowFormWidget &form, unsigned row, const char *key,
             unsigned &value)
{
  return form.SaveValueDurationToProfile(row, key, value);
}

bool
SaveBoolean(const RowFormWidget &form, unsigned row, const char *key, bool &value)
{
  return form.SaveValueBooleanToProfile(row, key, value);
}

/* "Task Rules" */

enum RulesRow : unsigned {
  START_MAX_SPEED, START_MAX_SPEED_MARGIN, SPACER1, START_MAX_HEIGHT,
  START_MAX_HEIGHT_MARGIN, START_HEIGHT_REF, NAVIGATE_NEAREST, SPACER2,
  FINISH_MIN_HEIGHT, FINISH_HEIGHT_REF, SPACER3, PEV_START_WAIT_TIME,
  PEV_START_WINDOW,
};

class TaskRulesConfigPanel final : public RowFormWidget {
public:
  TaskRulesConfigPanel() noexcept :RowFormWidget(UIGlobals::GetDialogLook()) {}

  void Prepare(ContainerWindow &, const PixelRect &) override {
    const TaskBehaviour &b = GetComputerSettings().task;
    const auto &start = b.ordered_defaults.start_constraints;
    const auto &finish = b.ordered_defaults.finish_constraints;

    AddFloatUserUnit(TranslateText("Start max. speed"),
                     TranslateText("Maximum speed allowed in start observation zone. Set to 0 for no limit."),
                     "%.0f %s", "%.0f", 0, 300, 5, false,
                     UnitGroup::HORIZONTAL_SPEED, start.max_speed);
    AddFloatUserUnit(TranslateText("Start max. speed margin"),
                     TranslateText("Maximum speed above maximum start speed to tolerate. Set to 0 for no tolerance."),
                     "%.0f %s", "%.0f", 0, 300, 5, false,
                     UnitGroup::HORIZONTAL_SPEED, b.start_max_speed_margin);
    SetExpertRow(START_MAX_SPEED_MARGIN);
    AddSpacer();
    AddFloatUserUnit(TranslateText("Start max. height"),
                     TranslateText("Maximum height based on start height reference (AGL or MSL) while starting the task. Set to 0 for no limit."),
                     "%.0f %s", "%.0f", 0, 30000, 50, false,
                     UnitGroup::ALTITUDE, start.max_height);
    AddFloatUserUnit(TranslateText("Start max. height margin"),
                     TranslateText("Maximum height above maximum start height to tolerate. Set to 0 for no tolerance."),
                     "%.0f %s", "%.0f", 0, 10000, 50, false,
                     UnitGroup::ALTITUDE, b.start_max_height_margin);
    SetExpertRow(START_MAX_HEIGHT_MARGIN);
    AddEnum(TranslateText("Start height ref."),
            TranslateText("Reference used for start max height rule."),
            height_reference_choices, unsigned(start.max_height_ref));
    AddBoolean(TranslateText("Navigate to nearest point"),
               TranslateText("Navigate to the nearest point of the start and finish zones."),
               b.ordered_defaults.navigate_nearest);
    SetExpertRow(NAVIGATE_NEAREST);
    AddSpacer();
    AddFloatUserUnit(TranslateText("Finish min. height"),
                     TranslateText("Minimum height based on finish height reference (AGL or MSL) while finishing the task. Set to 0 for no limit."),
                     "%.0f %s", "%.0f", 0, 30000, 50, false,
                     UnitGroup::ALTITUDE, finish.min_height);
    AddEnum(TranslateText("Finish height ref."),
            TranslateText("Reference used for finish min height rule."),
            height_reference_choices, unsigned(finish.min_height_ref));
    AddSpacer();
    SetExpertRow(SPACER3);
    AddDuration(TranslateText("PEV start wait time"),
                TranslateText("Wait time in minutes after Pilot Event and before start gate opens. 0 means start opens immediately."),
                seconds{0}, seconds{1800}, seconds{60},
                seconds{start.pev_start_wait_time}, 2);
    SetExpertRow(PEV_START_WAIT_TIME);
    AddDuration(TranslateText("PEV start window"),
                TranslateText("Number of minutes start remains open after Pilot Event and PEV wait time.0 means start will never close after it opens."),
                seconds{0}, seconds{1800}, seconds{60},
                seconds{start.pev_start_window}, 2);
    SetExpertRow(PEV_START_WINDOW);
  }

  bool Save(bool &_changed) noexcept override {
    TaskBehaviour &b = GetComputerSettings().task;
    auto &start = b.ordered_defaults.start_constraints;
    auto &finish = b.ordered_defaults.finish_constraints;

    bool changed = false;
    changed |= SaveDouble(*this, START_MAX_SPEED, "StartMaxSpeed", start.max_speed,
                          UnitGroup::HORIZONTAL_SPEED);
    changed |= SaveDouble(*this, START_MAX_SPEED_MARGIN, "StartMaxSpeedMargin",
                          b.start_max_speed_margin, UnitGroup::HORIZONTAL_SPEED);
    changed |= SaveHeight(*this, START_MAX_HEIGHT, "StartMaxHeight", start.max_height);
    changed |= SaveHeight(*this, START_MAX_HEIGHT_MARGIN, "StartMaxHeightMargin",
                          b.start_max_height_margin);
    changed |= SaveEnum(*this, START_HEIGHT_REF, "StartHeightRef", start.max_height_ref);
    changed |= SaveBoolean(*this, NAVIGATE_NEAREST, "NavigateNearest",
                           b.ordered_defaults.navigate_nearest);
    changed |= SaveHeight(*this, FINISH_MIN_HEIGHT, "FinishMinHeight", finish.min_height);
    changed |= SaveEnum(*this, FINISH_HEIGHT_REF, "FinishHeightRef", finish.min_height_ref);
    changed |= SaveDuration(*this, PEV_START_WAIT_TIME, "PEVStartWaitTime",
                            start.pev_start_wait_time);
    changed |= SaveDuration(*this, PEV_START_WINDOW, "PEVStartWindow",
                            start.pev_start_window);
    _changed |= changed;
    return true;
  }
};

/* "Turnpoint Types" */

enum DefaultsRow : unsigned {
  START_TYPE, START_RADIUS, SPACER_D1, FINISH_TYPE, FINISH_RADIUS, SPACER_D2,
  TURNPOINT_TYPE, TURNPOINT_RADIUS, SPACER_D3, TASK_TYPE, AAT_MIN_TIME,
  AAT_TIME_MARGIN,
};

class TaskDefaultsConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  TaskDefaultsConfigPanel() noexcept :RowFormWidget(UIGlobals::GetDialogLook()) {}

  void Prepare(ContainerWindow &, const PixelRect &) override {
    const TaskBehaviour &b = GetComputerSettings().task;

    /* what a racing task allows at each place */
    OrderedTask temp(b);
    temp.SetFactory(TaskFactoryType::Racing);
    const AbstractTaskFactory &f = temp.GetFactory();

    FillTaskPointKinds(*AddEnumEmpty(TranslateText("Start point"),
                                     TranslateText("Default start type for new tasks you create."),
                                     this),
                       f.GetStartTypes().GetMask(),
                       unsigned(b.sector_defaults_start_type));
    AddDistance(TranslateText("Default radius or gate width of the start zone for new tasks."),
                b.sector_defaults_start_radius);
    AddSpacer();
    FillTaskPointKinds(*AddEnumEmpty(TranslateText("Finish point"),
                                     TranslateText("Default finish type for new tasks you create."),
                                     this),
                       f.GetFinishTypes().GetMask(),
                       unsigned(b.sector_defaults_finish_type));
    AddDistance(TranslateText("Default radius or gate width of the finish zone in new tasks."),
                b.sector_defaults_finish_radius);
    AddSpacer();
    FillTaskPointKinds(*AddEnumEmpty(TranslateText("Turn point"),
                                     TranslateText("Default turn point type for new tasks you create."),
                                     nullptr),
                       f.GetIntermediateTypes().GetMask(),
                       unsigned(b.sector_defaults_turnpoint_type));
    AddDistance(TranslateText("Default radius of turnpoint cylinders and sectors in new tasks."),
                b.sector_defaults_turnpoint_radius);
    GetControl(TURNPOINT_RADIUS).SetCaption(TranslateText("Radius"));
    AddSpacer();
    AddEnum(TranslateText("Task"), TranslateText("Default task type for new tasks you create."),
            task_type_choices, unsigned(b.task_type_default));
    AddDuration(TranslateText("AAT min. time"),
                TranslateText("Default AAT min. time for new AAT tasks."),
                seconds{60}, seconds{36000}, seconds{60},
                seconds{b.ordered_defaults.aat_min_time}, 2);
    AddDuration(TranslateText("Optimisation margin"),
                TranslateText("Safety margin for AAT task optimisation. Optimisation seeks to complete the task at the minimum time plus this margin time."),
                seconds{0}, seconds{1800}, seconds{60},
                seconds{b.optimise_targets_margin}, 2);
    SetExpertRow(AAT_TIME_MARGIN);

    UpdateCaptions();
  }

  bool Save(bool &_changed) noexcept override {
    TaskBehaviour &b = GetComputerSettings().task;
    bool changed = false;
    changed |= SaveEnum(*this, START_TYPE, "StartType", b.sector_defaults_start_type);
    changed |= SaveDouble(*this, START_RADIUS, "StartRadius",
                          b.sector_defaults_start_radius, UnitGroup::DISTANCE);
    changed |= SaveEnum(*this, FINISH_TYPE, "FinishType", b.sector_defaults_finish_type);
    changed |= SaveDouble(*this, FINISH_RADIUS, "FinishRadius",
                          b.sector_defaults_finish_radius, UnitGroup::DISTANCE);
    changed |= SaveEnum(*this, TURNPOINT_TYPE, "TurnpointType",
                        b.sector_defaults_turnpoint_type);
    changed |= SaveDouble(*this, TURNPOINT_RADIUS, "TurnpointRadius",
                          b.sector_defaults_turnpoint_radius, UnitGroup::DISTANCE);
    changed |= SaveEnum(*this, TASK_TYPE, "TaskType", b.task_type_default);
    changed |= SaveDuration(*this, AAT_MIN_TIME, "AATMinTime",
                            b.ordered_defaults.aat_min_time);
    changed |= SaveDuration(*this, AAT_TIME_MARGIN, "AATTimeMargin",
                            b.optimise_targets_margin);
    _changed |= changed;
    return true;
  }

private:
  void AddDistance(const char *help, double metres) {
    AddFloatUserUnit(TranslateText("Radius"), help, "%.1f %s", "%.1f", 0.1, 100, 1,
                     true, UnitGroup::DISTANCE, metres);
  }

  void UpdateCaptions() noexcept {
    using TaskConfigLogic::GetZoneSizeCaption;
    GetControl(START_RADIUS).SetCaption(
      TranslateText(GetZoneSizeCaption(GetValueEnum(START_TYPE), false)));
    GetControl(FINISH_RADIUS).SetCaption(
      TranslateText(GetZoneSizeCaption(GetValueEnum(FINISH_TYPE), true)));
  }

  void OnModified(DataField &) noexcept override {
    UpdateCaptions();
  }
};

/* "Route" */

constexpr StaticEnumChoice route_modes[] = {
  {0, N_("None"), N_("Neither airspace nor terrain is used for route planning.")},
  {1, N_("Terrain"), N_("Routes will avoid terrain.")},
  {2, N_("Airspace"), N_("Routes will avoid airspace.")},
  {3, N_("Both"), N_("Routes will avoid airspace and terrain.")},
  {0, nullptr, nullptr},
};

constexpr StaticEnumChoice reach_modes[] = {
  {0, N_("Off"), N_("Disables map reach (terrain line and shade). Abort, alternates and landable arrival still use the Reach polar.")},
  {1, N_("Straight"), N_("The reach is from straight line paths from the glider. Landable colours and the Alternates list use this reach.")},
  {2, N_("Turning"), N_("The reach is calculated allowing turns around terrain obstacles. Landable colours and the Alternates list use this reach.")},
  {0, nullptr, nullptr},
};

constexpr StaticEnumChoice reach_polars[] = {
  {0, N_("Task MC"), N_("Uses task MacCready value.")},
  {1, N_("Safety MC"), N_("Uses safety MacCready value.")},
  {0, nullptr, nullptr},
};

constexpr StaticEnumChoice reach_displays[] = {
  {0, N_("Off"), N_("No reach overlay on the map.")},
  {1, N_("Terrain line"), N_("How far you can glide to the ground. Uses the Reach polar.")},
  {2, N_("Terrain shade"), N_("Shades the map beyond glide to the ground. Uses the Reach polar.")},
  {3, N_("Working line"), N_("How far you can glide and still arrive at typical thermal-base height from this flight. Always uses Task MC.")},
  {4, N_("Working line, terrain line"), N_("Working line to typical thermal-base height using Task MC, plus terrain line to the ground using the Reach polar.")},
  {5, N_("Working line, terrain shade"), N_("Working line to typical thermal-base height using Task MC, plus shade beyond the ground using the Reach polar.")},
  {0, nullptr, nullptr},
};

enum RouteRow : unsigned {
  ROUTE_MODE, ROUTE_CLIMB, ROUTE_CEILING, SPACER_R, REACH_MODE, REACH_POLAR,
  REACH_DISPLAY,
};

class RouteConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  RouteConfigPanel() noexcept :RowFormWidget(UIGlobals::GetDialogLook()) {}

  void Prepare(ContainerWindow &, const PixelRect &) override {
    const ComputerSettings &s = GetComputerSettings();
    const RoutePlannerConfig &route = s.task.route_planner;

    AddEnum(TranslateText("Route mode"), nullptr, route_modes,
            unsigned(route.mode), this);
    AddBoolean(TranslateText("Route climb"),
               TranslateText("When enabled and MC is positive, route planning allows climbs between the aircraft location and destination."),
               route.allow_climb);
    SetExpertRow(ROUTE_CLIMB);
    AddBoolean(TranslateText("Route ceiling"),
               TranslateText("When enabled, route planning climbs are limited to ceiling defined by greater of current aircraft altitude plus 500 m and the thermal ceiling. If disabled, climbs are unlimited."),
               route.use_ceiling);
    SetExpertRow(ROUTE_CEILING);
    AddSpacer();
    AddEnum(TranslateText("Reach mode"),
            TranslateText("How calculations are performed of the reach of the glider with respect to terrain."),
            reach_modes, unsigned(route.reach_calc_mode), this);
    AddEnum(TranslateText("Reach polar"),
            TranslateText("Which MacCready is used for terrain reach, landable colours, abort and the Alternates list. This still applies when Reach mode is Off. The working line always uses Task MC. Alternate InfoBoxes and waypoint Alt. diff. Safety MC always use Safety MC."),
            reach_polars, unsigned(route.reach_polar_mode));
    SetExpertRow(REACH_POLAR);
    AddEnum(TranslateText("Reach display"), nullptr, reach_displays,
            unsigned(s.final_glide_terrain));

    UpdateAvailability();
  }

  bool Save(bool &_changed) noexcept override {
    ComputerSettings &s = GetComputerSettings();
    RoutePlannerConfig &route = s.task.route_planner;
    bool changed = false;
    changed |= SaveEnum(*this, ROUTE_MODE, "RoutePlannerMode", route.mode);
    changed |= SaveBoolean(*this, ROUTE_CLIMB, "RoutePlannerAllowClimb", route.allow_climb);
    changed |= SaveBoolean(*this, ROUTE_CEILING, "RoutePlannerUseCeiling", route.use_ceiling);
    changed |= SaveEnum(*this, REACH_MODE, "TurningReach", route.reach_calc_mode);
    changed |= SaveEnum(*this, REACH_POLAR, "ReachPolarMode", route.reach_polar_mode);
    changed |= SaveEnum(*this, REACH_DISPLAY, "FinalGlideTerrain", s.final_glide_terrain);
    _changed |= changed;
    return true;
  }

private:
  void UpdateAvailability() noexcept {
    const bool route = GetValueEnum(ROUTE_MODE) != 0;
    SetRowAvailable(ROUTE_CLIMB, route);
    SetRowAvailable(ROUTE_CEILING, route);
    SetRowAvailable(REACH_DISPLAY, GetValueEnum(REACH_MODE) != 0);
  }

  void OnModified(DataField &) noexcept override {
    UpdateAvailability();
  }
};

} // namespace

std::unique_ptr<Widget>
CreateTaskRulesConfigPanel()
{
  return std::make_unique<TaskRulesConfigPanel>();
}

std::unique_ptr<Widget>
CreateTaskDefaultsConfigPanel()
{
  return std::make_unique<TaskDefaultsConfigPanel>();
}

std::unique_ptr<Widget>
CreateRouteConfigPanel()
{
  return std::make_unique<RouteConfigPanel>();
}
