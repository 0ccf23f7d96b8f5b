#include "InstallHooks.hpp"
#include "Shell/Version.hpp"
#include "Toolkit/Controls/LogoView.hpp"

#include <string>

void
ShellHooks::InstallToolkitHooks() noexcept
{
  logo_version_text.Install([]{ return std::string(zeplor_full_version); });
}
