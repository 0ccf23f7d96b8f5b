#include "Install.hpp"
#include "Dialog/MessageBox.hpp"
#include "Foundation/OS/LogFile.hpp"

void
InstallFormsHooks() noexcept
{
  show_message_box.Install([](const char *text, const char *caption,
                              unsigned flags) {
    return ShowMessageBox(text, caption, flags);
  });
}
