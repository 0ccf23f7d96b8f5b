#include "Shell/Main.hpp"
#include "Dialogs/Install.hpp"

int
main(int argc, char **argv)
{
  InstallDialogs();
  return ZeplorMain(argc, argv);
}
