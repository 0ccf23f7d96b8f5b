#include "SerialLine.hpp"

#include <asm/ioctls.h>
#include <asm/termbits.h>

/* <sys/ioctl.h> would drag in the C library's termios definitions */
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

bool
SetSerialLineSpeed(int fd, unsigned baud_rate) noexcept
{
  struct termios2 t;
  if (ioctl(fd, TCGETS2, &t) < 0)
    return false;

  /* an input speed field of 0 means "the same as the output speed" */
  t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER;
  t.c_ospeed = t.c_ispeed = baud_rate;

  return ioctl(fd, TCSETS2, &t) == 0;
}

unsigned
GetSerialLineSpeed(int fd) noexcept
{
  struct termios2 t;
  if (ioctl(fd, TCGETS2, &t) < 0)
    return 0;

  return t.c_ospeed;
}
