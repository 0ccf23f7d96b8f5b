#include "OperationEnvironment.hpp"
#include "Foundation/Util/Exception.hpp"

void
OperationEnvironment::SetError(std::exception_ptr e) noexcept
{
  SetErrorMessage(GetFullMessage(e, "Unknown exception", "; ").c_str());
}

void
OperationEnvironment::SetError(const std::exception &e) noexcept
{
  SetErrorMessage(GetFullMessage(e, "Unknown exception", "; ").c_str());
}
