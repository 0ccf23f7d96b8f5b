#include "MapChoices.hpp"

constinit const StaticEnumChoice waypoint_label_selection_choices[] = {
  {0, "All", "All labels will be displayed."},
  {4, "Task waypoints & airfields", "All waypoints part of a task and all airfields will be displayed."},
  {1, "Task waypoints & landables", "All waypoints part of a task and all landables will be displayed."},
  {2, "Task waypoints", "All waypoints part of a task will be displayed."},
  {3, "None", "No labels will be displayed."},
  {0, nullptr},
};

constinit const StaticEnumChoice trail_length_choices[] = {
  {0, "Off"},
  {1, "Long"},
  {2, "Short"},
  {3, "Full"},
  {0, nullptr},
};

constinit const StaticEnumChoice thermal_assistant_position_choices[] = {
  {0, "Off", "Disable thermal assistant."},
  {1, "Bottom left", "Show thermal assistant in bottom left."},
  {2, "Bottom left (avoid InfoBoxes)", "Show thermal assistant in bottom left, above or to the right of InfoBoxes (if present)."},
  {3, "Bottom right", "Show thermal assistant in bottom right."},
  {4, "Bottom right (avoid InfoBoxes)", "Show thermal assistant in bottom right, above or to the left of InfoBoxes (if present)."},
  {5, "Top left", "Show thermal assistant in top left."},
  {6, "Top right", "Show thermal assistant in top right."},
  {7, "Center top", "Show thermal assistant in center top."},
  {8, "Top left (avoid InfoBoxes)", "Show thermal assistant in top left (avoid InfoBoxes)."},
  {9, "Top right (avoid InfoBoxes)", "Show thermal assistant in top right (avoid InfoBoxes)."},
  {10, "Center top (avoid InfoBoxes)", "Show thermal assistant in center top (avoid InfoBoxes)."},
  {0, nullptr},
};
