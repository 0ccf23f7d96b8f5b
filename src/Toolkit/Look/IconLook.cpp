#include "IconLook.hpp"

void
IconLook::Initialise()
{
  /* the tabs draw them scaled up to their size */
  task.LoadSharpResource("IDB_TASK", true);
  wrench.LoadSharpResource("IDB_WRENCH", true);
  settings.LoadSharpResource("IDB_SETTINGS", true);
  weglide.LoadSharpResource("IDB_WEGLIDE", true);
  calculator.LoadSharpResource("IDB_CALCULATOR", true);
  globe.LoadSharpResource("IDB_GLOBE", true);
  device.LoadSharpResource("IDB_DEVICE", true);
  rules.LoadSharpResource("IDB_RULES", true);
  clock.LoadSharpResource("IDB_CLOCK", true);
}
