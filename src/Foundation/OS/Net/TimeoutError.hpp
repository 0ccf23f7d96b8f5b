#pragma once

#include <stdexcept>

/** An operation did not finish in time. */
class TimeoutError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
