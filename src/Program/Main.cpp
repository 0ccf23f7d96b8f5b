#include "Shell/Main.hpp"
#include "Dialogs/Install.hpp"
#include "Lua/Install.hpp"

int
main(int argc, char **argv)
{
  InstallDialogs();
  InstallLua();
  return ZeplorMain(argc, argv);
}
