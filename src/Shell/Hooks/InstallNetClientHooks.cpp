#include "InstallHooks.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "Shell/Version.hpp"

void
ShellHooks::InstallNetClientHooks() noexcept
{
  Curl::user_agent_version.Install([]{ return zeplor_version; });
}
