#include "MapChoices.hpp"

#include "Foundation/OS/Translation.hpp"

constinit const StaticEnumChoice waypoint_label_selection_choices[] = {
  {0, N_("All"), N_("All labels will be displayed.")},
  {4, N_("Task waypoints & airfields"), N_("All waypoints part of a task and all airfields will be displayed.")},
  {1, N_("Task waypoints & landables"), N_("All waypoints part of a task and all landables will be displayed.")},
  {2, N_("Task waypoints"), N_("All waypoints part of a task will be displayed.")},
  {3, N_("None"), N_("No labels will be displayed.")},
  {0, nullptr},
};

constinit const StaticEnumChoice trail_length_choices[] = {
  {0, N_("Off")},
  {1, N_("Long")},
  {2, N_("Short")},
  {3, N_("Full")},
  {0, nullptr},
};

constinit const StaticEnumChoice thermal_assistant_position_choices[] = {
  {0, N_("Off"), N_("Disable thermal assistant.")},
  {1, N_("Bottom left"), N_("Show thermal assistant in bottom left.")},
  {2, N_("Bottom left (avoid InfoBoxes)"), N_("Show thermal assistant in bottom left, above or to the right of InfoBoxes (if present).")},
  {3, N_("Bottom right"), N_("Show thermal assistant in bottom right.")},
  {4, N_("Bottom right (avoid InfoBoxes)"), N_("Show thermal assistant in bottom right, above or to the left of InfoBoxes (if present).")},
  {5, N_("Top left"), N_("Show thermal assistant in top left.")},
  {6, N_("Top right"), N_("Show thermal assistant in top right.")},
  {7, N_("Center top"), N_("Show thermal assistant in center top.")},
  {8, N_("Top left (avoid InfoBoxes)"), N_("Show thermal assistant in top left (avoid InfoBoxes).")},
  {9, N_("Top right (avoid InfoBoxes)"), N_("Show thermal assistant in top right (avoid InfoBoxes).")},
  {10, N_("Center top (avoid InfoBoxes)"), N_("Show thermal assistant in center top (avoid InfoBoxes).")},
  {0, nullptr},
};
