#pragma once

#include <memory>

class Widget;

/* The configuration pages of the task defaults and the route. */

/** "Task Rules": the rules new tasks start with. */
std::unique_ptr<Widget>
CreateTaskRulesConfigPanel();

/** "Turnpoint Types": the point types, sizes and task type of new tasks. */
std::unique_ptr<Widget>
CreateTaskDefaultsConfigPanel();

/** "Route": route planning and reach. */
std::unique_ptr<Widget>
CreateRouteConfigPanel();

namespace TaskConfigLogic {

/** Row caption of a start (@p finish false) or finish zone size:
    "Gate width" for a line, else "Radius" (untranslated). */
[[gnu::const]] const char *
GetZoneSizeCaption(unsigned point_type, bool finish) noexcept;

} // namespace TaskConfigLogic
