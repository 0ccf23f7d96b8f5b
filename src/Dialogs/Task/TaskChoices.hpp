#pragma once

#include "Forms/DataField/Enum.hpp"
#include "Foundation/OS/Translation.hpp"

/* The choice lists that the Rules tab and the task configuration pages
   share (English; the rows translate them). */

/** The task types offered for new and edited tasks, in menu order. */
inline constexpr StaticEnumChoice task_type_choices[] = {
  {4, N_("Racing"),
   N_("Racing task around turn points. Can also be used for FAI badge and record tasks. Allows all shapes of observation zones.")},
  {5, N_("AAT"),
   N_("Task through assigned areas, minimum task time applies. Restricted to cylinder and sector observation zones.")},
  {6, N_("Modified area task (MAT)"),
   N_("Modified area task. Task with start, finish and at least one predefined 1 mile cylinder. Pilot can add additional points as needed. Minimum task time applies.")},
  {0, N_("FAI badges/records"),
   N_("FAI rules, allows only FAI start, finish and turn point types, for badges and records. Enables FAI finish height for final glide calculation.")},
  {0, nullptr, nullptr},
};

inline constexpr StaticEnumChoice height_reference_choices[] = {
  {0, N_("AGL"), N_("Reference is the height above the task point.")},
  {1, N_("MSL"), N_("Reference is altitude above mean sea level.")},
  {0, nullptr, nullptr},
};
