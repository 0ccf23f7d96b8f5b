#pragma once

#include <stdexcept>

/**
 * Thrown where an OperationEnvironment reports a cancel: the user gave up,
 * so callers neither log nor show it.
 */
class OperationCancelled : public std::runtime_error {
public:
  OperationCancelled() :std::runtime_error("Operation cancelled") {}
};
