#include "Install.hpp"
#include "Config/ConfigurationDialog.hpp"
#include "Config/InternalLinks.hpp"
#include "Airspace/Install.hpp"
#include "Waypoint/Install.hpp"
#include "Plane/Install.hpp"

#include "Shell/DialogEntries.hpp"
#include "Forms/Markdown/Links.hpp"

void
InstallDialogs() noexcept
{
  run_configuration_dialog.Install(RunConfigurationDialog);
  handle_internal_link.Install(HandleInternalLink);
  InstallAirspaceDialogs();
  /* after the airspace dialogs: its InfoBox dialogs include theirs */
  InstallWaypointDialogs();
  InstallPlaneAndProfileDialogs();
}
