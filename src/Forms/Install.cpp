#include "Install.hpp"
#include "Dialog/MessageBox.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Toolkit/Window/ModalForm.hpp"

#include <thread>

void
InstallFormsHooks() noexcept
{
  const std::thread::id ui_thread = std::this_thread::get_id();

  show_message_box.Install([ui_thread](const char *text, const char *caption,
                                       unsigned flags) {
    if (std::this_thread::get_id() != ui_thread) {
      LogFormat("{}: {}", caption != nullptr ? caption : "",
                text != nullptr ? text : "");
      return UI::ModalForm::RESULT_CANCEL;
    }

    return ShowMessageBox(text, caption, flags);
  });
}
