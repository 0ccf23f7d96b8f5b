#include "IconLook.hpp"

void
IconLook::Initialise()
{
  task.LoadResource("IDB_TASK", true);
  wrench.LoadResource("IDB_WRENCH", true);
  settings.LoadResource("IDB_SETTINGS", true);
  weglide.LoadResource("IDB_WEGLIDE", true);
  calculator.LoadResource("IDB_CALCULATOR", true);
  globe.LoadResource("IDB_GLOBE", true);
  device.LoadResource("IDB_DEVICE", true);
  rules.LoadResource("IDB_RULES", true);
  clock.LoadResource("IDB_CLOCK", true);
}
