#include "Storage/DataManagementDialog.hpp"
#include "Storage/FileManager/ManagedFileListWidget.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "support/UiTestDriver.hpp"
#include "support/TempDir.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Look/LookTestUtil.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string
CaptionOf(const Button &b)
{
  return std::string{static_cast<const TextButtonRenderer &>(b.GetRenderer()).GetCaption()};
}

std::vector<std::string>
RowCaptions(const RowFormWidget &w)
{
  std::vector<std::string> captions;
  for (unsigned i = 0; i < w.GetRowCount(); ++i)
    if (const auto *b = dynamic_cast<const Button *>(w.GetRow(i).window.get()))
      captions.push_back(CaptionOf(*b));
  return captions;
}

WidgetDialog *
Top(UiTest::Driver &ui)
{
  return dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
}

bool
ClickButton(UiTest::Driver &ui, const char *caption)
{
  auto *d = Top(ui);
  if (d == nullptr)
    return false;
  auto &panel = d->GetButtonPanel();
  for (unsigned i = 0; i < panel.GetCount(); ++i)
    if (CaptionOf(panel.GetButton(i)) == caption) {
      panel.GetButton(i).Click();
      return true;
    }
  return false;
}

/** Clicks the row button of @p caption in the top dialog's form. */
bool
ClickRow(UiTest::Driver &ui, const char *caption)
{
  auto *d = Top(ui);
  if (d == nullptr)
    return false;
  auto &w = static_cast<RowFormWidget &>(d->GetWidget());
  for (unsigned i = 0; i < w.GetRowCount(); ++i)
    if (auto *b = dynamic_cast<Button *>(w.GetRow(i).window.get());
        b != nullptr && CaptionOf(*b) == caption) {
      b->Click();
      return true;
    }
  return false;
}

} // namespace

TEST(DataManagement, ButtonsFollowTheEmbeddedFlag)
{
  const struct {
    bool embedded;
    std::vector<std::string> captions;
  } cases[] = {
    {false, {"Navigation & Flight Resources", "Download manager",
             "Export flights", "Import data", "Backup manager",
             "Advanced File Explorer"}},
    {true, {"Export flights", "Import data", "Backup manager",
            "Advanced File Explorer"}},
  };

  for (const auto &c : cases) {
    UiTest::Driver ui;
    WidgetDialog dialog(WidgetDialog::Auto{}, ui.GetMainWindow(), ui.GetLook(),
                        "Data Management");
    dialog.SetWidget(std::make_unique<DataManagementWidget>(ui.GetLook(),
                                                            c.embedded));
    std::vector<std::string> seen;
    ui.Then([&]{
      seen = RowCaptions(static_cast<RowFormWidget &>(dialog.GetWidget()));
      dialog.SetModalResult(3);
    });
    ui.RunModal([&]{ return dialog.ShowModal(); });
    EXPECT_FALSE(ui.TimedOut());
    EXPECT_EQ(seen, c.captions) << "embedded " << c.embedded;
  }
}

/* the stand-alone dialog sizes itself: at a small, a large and a
   portrait screen every button is wide enough for its caption on one
   line, the longest ("Navigation & Flight Resources") too */
TEST(DataManagement, ButtonCaptionsFitOnOneLine)
{
  SetUpFonts();
  for (const PixelSize screen : PILOT_SCREENS) {
    ScreenLook on(screen);
    DialogLook &look = on.look;
    UiTest::Options options;
    options.size = screen;
    options.look = &look;
    UiTest::Driver ui(options);

    WidgetDialog dialog(WidgetDialog::Auto{}, ui.GetMainWindow(), look,
                        "Data Management");
    dialog.SetWidget(std::make_unique<DataManagementWidget>(look, false));
    std::vector<std::string> cut;
    unsigned buttons = 0;
    ui.Then([&]{
      const auto &form = static_cast<RowFormWidget &>(dialog.GetWidget());
      for (unsigned i = 0; i < form.GetRowCount(); ++i)
        if (const auto *b = dynamic_cast<const Button *>(form.GetRow(i).window.get())) {
          ++buttons;
          if (b->GetWidth() < b->GetRenderer().GetMinimumButtonWidth())
            cut.push_back(CaptionOf(*b));
        }
      dialog.SetModalResult(3);
    });
    ui.RunModal([&]{ return dialog.ShowModal(); });
    EXPECT_FALSE(ui.TimedOut());
    EXPECT_EQ(buttons, 6u);
    EXPECT_TRUE(cut.empty()) << cut.front() << " at " << screen.width << "x"
                             << screen.height;
  }
}

TEST(DataManagement, StandAloneDialogOpensTheHookedDialogs)
{
  UiTest::Driver ui;
  unsigned site_files = 0, export_flights = 0;
  decltype(show_site_files_panel)::Scoped site{show_site_files_panel,
    [&]{ ++site_files; }};
  decltype(show_export_flights_dialog)::Scoped exp{show_export_flights_dialog,
    [&]{ ++export_flights; }};

  std::string caption;
  ui.Then([&]{
    auto *d = Top(ui);
    ASSERT_NE(d, nullptr);
    caption = d->GetCaption();
    EXPECT_TRUE(ClickRow(ui, "Navigation & Flight Resources"));
    EXPECT_TRUE(ClickRow(ui, "Export flights"));
  });
  ui.Then([&]{ EXPECT_TRUE(ClickButton(ui, "Back")); });
  ui.RunModal([]{ ShowDataManagementDialog(); return 0; });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_EQ(caption, "Data Management");
  EXPECT_EQ(site_files, 1u);
  EXPECT_EQ(export_flights, 1u);
}

TEST(DataManagement, BackupManagerWithThePickerCancelledOpensNothing)
{
  UiTest::Driver ui;
  std::vector<std::string> captions;
  ui.Then([&]{
    /* the picker's own modal loop runs the next step */
    EXPECT_TRUE(ClickRow(ui, "Backup manager"));
    captions.push_back(Top(ui) != nullptr ? Top(ui)->GetCaption() : "");
    ui.GetMainWindow().GetTopDialog()->SetModalResult(3);
  });
  ui.Then([&]{
    captions.push_back(Top(ui) != nullptr ? Top(ui)->GetCaption() : "");
    EXPECT_TRUE(ClickButton(ui, "Cancel"));
  });
  WidgetDialog outer(WidgetDialog::Auto{}, ui.GetMainWindow(), ui.GetLook(),
                     "outer");
  outer.SetWidget(std::make_unique<DataManagementWidget>(ui.GetLook(), true));
  ui.RunModal([&]{ return outer.ShowModal(); });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_EQ(captions, (std::vector<std::string>{"Choose location", "outer"}));
}

TEST(DataManagement, FileManagerPageCreatesItsButtonsOnce)
{
  TestUtil::TempDir dir{"filemanagerpage"};
  SetSingleDataPath(Path{dir.Get().c_str()});
  Profile::Clear();

  UiTest::Driver ui;
  auto widget = CreateFileManagerPanel();
  auto &panel = static_cast<FileManagerPanel &>(*widget);
  const PixelRect rc{0, 0, 640, 480};
  panel.Initialise(ui.GetMainWindow(), rc);
  std::vector<unsigned> counts;
  for (unsigned shown = 0; shown < 3; ++shown) {
    panel.Prepare(ui.GetMainWindow(), rc);
    counts.push_back(panel.GetButtonPanel().GetCount());
    panel.Unprepare();
  }
  EXPECT_EQ(counts, (std::vector<unsigned>{4, 4, 4}));
  std::vector<std::string> names;
  for (unsigned i = 0; i < panel.GetButtonPanel().GetCount(); ++i)
    names.push_back(CaptionOf(panel.GetButtonPanel().GetButton(i)));
  EXPECT_EQ(names, (std::vector<std::string>{"Update", "Add", "Abort",
                                             "Update all"}));
  widget.reset();
  DeinitialiseDataPath();
}
