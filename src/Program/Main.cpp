#include "Shell/Main.hpp"
#include "Dialogs/InstallDialogs.hpp"
#include "Lua/InstallLua.hpp"

int
main(int argc, char **argv)
{
  InstallDialogs();
  InstallLua();
  return ZeplorMain(argc, argv);
}
