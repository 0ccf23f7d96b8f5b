#include "NOTAMMessageListener.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "Shell/NOTAMHooks.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <cstdio>
#include <memory>

void
ReportNOTAMLoad(const NOTAMLoadNotification &n) noexcept
{
  if (n.report_failure)
    AddStatusMessage(TranslateText("Failed to load NOTAMs"));

  if (n.success && n.report_success) {
    if (n.count == 1) {
      AddStatusMessage(TranslateText("Loaded 1 NOTAM"));
    } else {
      char buffer[100];
      snprintf(buffer, sizeof(buffer), TranslateText("Loaded %u NOTAMs"),
               unsigned(n.count));
      CropIncompleteUTF8(buffer);
      AddStatusMessage(buffer);
    }
  }
}

NOTAMMessageListener::NOTAMMessageListener(NOTAMGlue &_glue) noexcept
  :glue(_glue)
{
  glue.AddListener(*this);
}

NOTAMMessageListener::~NOTAMMessageListener() noexcept
{
  glue.RemoveListener(*this);
}

static std::unique_ptr<NOTAMMessageListener> notam_message_listener;

void
InstallNOTAMMessages() noexcept
{
  attach_notam_messages.Install([](NOTAMGlue &glue) {
    notam_message_listener.reset();
    notam_message_listener = std::make_unique<NOTAMMessageListener>(glue);
  });
  detach_notam_messages.Install([] {
    notam_message_listener.reset();
  });
}
