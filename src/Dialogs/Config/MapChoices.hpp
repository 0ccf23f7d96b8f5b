#pragma once

#include "Forms/DataField/Enum.hpp"

/* The choice lists that the settings pages and the in-flight Map Display
   dialog both offer. */

extern const StaticEnumChoice waypoint_label_selection_choices[];
extern const StaticEnumChoice trail_length_choices[];
extern const StaticEnumChoice thermal_assistant_position_choices[];
