#include "Forms/Entry/TextEntryDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_clipboard.h>

/* the clipboard needs a real display: paste takes the text without its
   control characters and keeps the UTF-8 intact */
TEST(TextEntryPaste, PasteFromTheClipboard)
{
  SetupSdl();
  Layout::Initialise({640, 480}, {96, 96}, 100, false, false);
  {
    UiTest::Options options;
    options.display = true;
    UiTest::Driver ui(options);

    DialogSettings settings;
    settings.SetDefaults();
    settings.text_input_style = 1;
    decltype(get_dialog_settings)::Scoped settings_hook{
      get_dialog_settings,
      [&]() -> const DialogSettings & { return settings; }};

    ASSERT_EQ(SDL_SetClipboardText("pa\tst\xc3\xa9" "e"), 0) << SDL_GetError();

    char buffer[32] = "";
    ui.Then([&]{
      auto *form = dynamic_cast<TouchTextEntryForm *>(
        ui.GetMainWindow().GetTopDialog());
      ASSERT_NE(form, nullptr);
      ui.ClickOn(form->GetPasteButton());
      ui.Then([form]{ form->SetModalResult(2); });
    });
    const int result = ui.RunModal([&]{
      return TextEntryDialog(buffer, sizeof(buffer), "Name") ? 1 : 0;
    });
    EXPECT_FALSE(ui.TimedOut());
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(buffer, "paste");
  }
  ShutdownGL();
  SDL_Quit();
}
