#pragma once

#include "Foundation/OS/NullOperationEnvironment.hpp"

/**
 * Shows errors as status pop-up messages (AddStatusMessage()); ignores
 * progress and texts, is never cancelled and sleeps.  UI thread.
 */
class PopupOperationEnvironment : public QuietOperationEnvironment {
public:
  void SetErrorMessage(const char *text) noexcept override;
};
