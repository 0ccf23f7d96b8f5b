#pragma once

#include "Foundation/OS/NullOperationEnvironment.hpp"

/**
 * Shows errors in a modal message box with an empty caption and the
 * error style; ignores progress and texts, is never cancelled and
 * sleeps.  UI thread.
 */
class MessageOperationEnvironment : public QuietOperationEnvironment {
public:
  void SetErrorMessage(const char *text) noexcept override;
};
