#include "Shell/Main.hpp"

int
main(int argc, char **argv)
{
  return ZeplorMain(argc, argv);
}
