#include "NullPort.hpp"

#include <stdexcept>

void
NullPort::WaitRead(Duration)
{
  throw std::runtime_error("Cannot read from NullPort");
}
