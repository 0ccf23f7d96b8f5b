#include "Install.hpp"
#include "Dialog/MessageBox.hpp"
#include "DataField/Editors.hpp"
#include "Info/HelpDialog.hpp"
#include "Markdown/Markdown.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Toolkit/Controls/RichTextWindow.hpp"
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

  parse_rich_text_markup.Install([](std::string_view text) {
    return ParseMarkdown(text);
  });

  DataFieldEditors::show_help.Install([](const char *caption,
                                         const char *text) {
    HelpDialog(caption, text);
  });
}
