#include "HelpDialog.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/LargeTextWidget.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <cstdio>

std::string
FormatHelpTitle(const char *caption)
{
  const char *help = TranslateText("Help");
  if (caption == nullptr)
    return help;

  char buffer[100];
  std::snprintf(buffer, sizeof(buffer), "%s: %s", help, caption);
  CropIncompleteUTF8(buffer);
  return buffer;
}

void
HelpDialog(const char *caption, const char *text)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr) {
    LogFormat("{}: {}", FormatHelpTitle(caption), text != nullptr ? text : "");
    return;
  }

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Auto{}, *main, look,
                      FormatHelpTitle(caption),
                      std::make_unique<LargeTextWidget>(look, text));
  dialog.AddButton(TranslateText("Close"), UI::ModalForm::RESULT_CANCEL);
  dialog.ShowModal();
}
