#pragma once

#include "NOTAM/NOTAM.hpp"

class NOTAMGlue;

/** The status messages of one finished load: a failure the glue marked
    for reporting, and the count after a load the pilot asked for. */
void
ReportNOTAMLoad(const NOTAMLoadNotification &notification) noexcept;

/** Tells the pilot about finished NOTAM loads, from start-up to
    shutdown. */
class NOTAMMessageListener final : public NOTAMListener {
  NOTAMGlue &glue;

public:
  explicit NOTAMMessageListener(NOTAMGlue &glue) noexcept;
  ~NOTAMMessageListener() noexcept override;

  NOTAMMessageListener(const NOTAMMessageListener &) = delete;
  NOTAMMessageListener &operator=(const NOTAMMessageListener &) = delete;

  void OnNOTAMsChanged() override {}
  void OnNOTAMsLoaded(const NOTAMLoadNotification &notification) override {
    ReportNOTAMLoad(notification);
  }
};

/** Fills the shell's hooks that attach the listener after the NOTAM
    glue is created and remove it at shutdown. */
void
InstallNOTAMMessages() noexcept;
