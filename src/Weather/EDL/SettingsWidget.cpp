#include "SettingsWidget.hpp"
#include "ControlsModel.hpp"
#include "Listener.hpp"
#include "EDLState.hpp"
#include "Weather/Labels.hpp"
#include "Weather/Selection.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/StaticString.hpp"

static EdlSettingsWidget *prepared = nullptr;

EdlSettingsWidget *
EdlSettingsWidget::GetPrepared() noexcept
{
  return prepared;
}

EdlSettingsWidget::~EdlSettingsWidget() noexcept
{
  if (glue != nullptr)
    glue->RemoveListener(*this);
  if (prepared == this)
    prepared = nullptr;
}

bool
EdlSettingsWidget::IsAutoUpdate() const noexcept
{
  return static_cast<const DataFieldBoolean &>(GetDataField(AUTO_UPDATE)).GetValue();
}

namespace {

/** Forwards the "Auto update" row's changes. */
class AutoUpdateListener final : public DataFieldListener {
public:
  void OnModified(DataField &) noexcept override {
    if (auto *w = EdlSettingsWidget::GetPrepared())
      w->OnAutoUpdateChanged();
  }
};

AutoUpdateListener auto_update_listener;

} // namespace

void
EdlSettingsWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);
  prepared = this;

  AddEnumEmpty(TranslateTextInContext("Setting", "Cached day"), nullptr);

  const auto *bb = WeatherMapOverlay::get_ui_blackboard();
  AddBoolean(TranslateTextInContext("Setting", "Auto update"),
             TranslateText("Automatically download missing EDL overlay tiles when an EDL page is opened or the forecast time/level changes. When Auto update is on, the Precache day button is disabled."),
             bb != nullptr && bb->GetComputerSettings().weather.edl_auto_update,
             &auto_update_listener);

  precache_button = AddButton(TranslateTextInContext("Button", "Precache day"),
                              [this]{ OnPrecache(); });
  clean_button = AddButton(TranslateTextInContext("Button", "Clean other days"),
                           [this]{ OnClean(); });
  AddSpacer();

  auto *time = AddEnumEmpty(TranslateTextInContext("Weather control", "Time"),
                            TranslateText("Forecast time for the current map page. Opens the same picker as the weather controls (Auto, Now, or a UTC hour)."));
  time->SetEditCallback([](const char *, DataField &, const char *) {
    if (auto *w = GetPrepared())
      w->OnTimeClicked();
    return false;
  });
  auto *level = AddEnumEmpty(TranslateTextInContext("Weather control", "Level"),
                             TranslateText("Pressure level / altitude band for the current map page. Opens the same picker as the weather controls."));
  level->SetEditCallback([](const char *, DataField &, const char *) {
    if (auto *w = GetPrepared())
      w->OnLevelClicked();
    return false;
  });

  apply_button = AddButton(TranslateTextInContext("Button", "Apply to page"), [this]{
    if (editor.ApplyToPage())
      RefreshPageRows();
  });
  add_page_button = AddButton(TranslateTextInContext("Button", "Add page"), [this]{
    editor.AddPage(apply_button, add_page_button);
  });
  AddSpacer();
  AddButton(TranslateTextInContext("Button", "Pages setup"), [this]{
    WeatherMapOverlay::open_pages_setup();
    editor.Load(PageLayout::OVERLAY_EDL);
    RefreshPageRows();
  });

  Rebuild();
}

void
EdlSettingsWidget::Unprepare() noexcept
{
  if (prepared == this)
    prepared = nullptr;
  RowFormWidget::Unprepare();
}

void
EdlSettingsWidget::Show(const PixelRect &rc)
{
  RowFormWidget::Show(rc);
  if (glue == nullptr)
    if ((glue = EDL::get_download_glue()) != nullptr)
      glue->AddListener(*this);
  Rebuild();
}

void
EdlSettingsWidget::Hide() noexcept
{
  if (glue != nullptr) {
    glue->RemoveListener(*this);
    glue = nullptr;
  }
  RowFormWidget::Hide();
}

bool
EdlSettingsWidget::Save(bool &changed) noexcept
{
  bool value = IsAutoUpdate();
  auto *bb = WeatherMapOverlay::get_ui_blackboard();
  if (bb != nullptr && bb->GetComputerSettings().weather.edl_auto_update != value) {
    bb->SetComputerSettings().weather.edl_auto_update = value;
    changed = true;
  }
  Profile::SetBool("EdlAutoUpdate", value);
  return true;
}

void
EdlSettingsWidget::OnDownloadComplete(const EDL::DownloadResult &)
{
  Rebuild();
}

void
EdlSettingsWidget::Rebuild() noexcept
{
  try {
    days = EDL::ListCachedDays();
  } catch (...) {
    LogError(std::current_exception());
    days.clear();
  }

  auto &df = static_cast<DataFieldEnum &>(GetDataField(CACHED_DAY));
  df.ClearChoices();
  const auto edl_date = EDL::GetEdlTime();
  std::size_t selected = 0;
  for (std::size_t i = 0; i < days.size(); ++i) {
    const auto &d = days[i];
    StaticString<64> text;
    text.Format("%04u-%02u-%02u (%s, %u)", unsigned(d.date.year),
                unsigned(d.date.month), unsigned(d.date.day),
                d.IsComplete() ? TranslateTextInContext("Status", "Complete")
                : TranslateTextInContext("Status", "Partial"),
                d.count);
    df.AddChoice(unsigned(i), text.c_str());
    if (d.date == BrokenDate{edl_date.year, edl_date.month, edl_date.day})
      selected = i;
  }
  if (days.empty()) {
    df.AddChoice(unsigned(-1), TranslateText("None"));
    df.SetValue(unsigned(-1));
  } else {
    df.SetValue(unsigned(selected));
  }
  GetControl(CACHED_DAY).RefreshDisplay();
  SetRowEnabled(CACHED_DAY, !days.empty());
  if (clean_button != nullptr)
    clean_button->SetEnabled(!days.empty());

  UpdatePrecacheButton();
  editor.Load(PageLayout::OVERLAY_EDL);
  RefreshPageRows();
}

void
EdlSettingsWidget::UpdatePrecacheButton() noexcept
{
  if (precache_button != nullptr)
    precache_button->SetEnabled(EDL::get_download_glue() != nullptr &&
                                !IsAutoUpdate());
}

void
EdlSettingsWidget::RefreshPageRows() noexcept
{
  char text[64];
  EDL::FormatLayoutTimeLabel(text, editor.edited);
  SetSingleChoiceRow(&GetControl(TIME), text, true);
  EDL::FormatLayoutLevelLabel(text, editor.edited);
  SetSingleChoiceRow(&GetControl(LEVEL), text, true);
  editor.UpdateButtonStates(apply_button, add_page_button);
}

void
EdlSettingsWidget::OnAutoUpdateChanged() noexcept
{
  const bool value = IsAutoUpdate();
  auto *bb = WeatherMapOverlay::get_ui_blackboard();
  if (bb != nullptr && bb->GetComputerSettings().weather.edl_auto_update != value) {
    bb->SetComputerSettings().weather.edl_auto_update = value;
    Profile::SetBool("EdlAutoUpdate", value);
    Profile::Save();
  }
  UpdatePrecacheButton();
}

void
EdlSettingsWidget::OnPrecache()
{
  EDL::NormaliseEdl();
  if (auto *listener = EDL::Listener::Get())
    listener->Precache(EDL::GetEdlTime());
}

void
EdlSettingsWidget::OnClean()
{
  const unsigned i = static_cast<const DataFieldEnum &>(GetDataField(CACHED_DAY)).GetValue();
  if (i >= days.size())
    return;
  const BrokenDate day = days[i].date;

  StaticString<128> question;
  question.Format(TranslateText("Keep only %04u-%02u-%02u and delete the other cached days?"),
                  unsigned(day.year), unsigned(day.month), unsigned(day.day));
  if (ShowMessageBox(question.c_str(), TranslateText("Weather"), MB_YESNO) != IDYES)
    return;

  unsigned deleted = 0;
  try {
    deleted = EDL::DeleteOtherDays(day);
  } catch (...) {
    LogError(std::current_exception());
  }
  Rebuild();

  StaticString<64> done;
  done.Format(TranslateText("Deleted %u cached files."), deleted);
  ShowMessageBox(done.c_str(), TranslateText("Weather"), MB_OK);
}

void
EdlSettingsWidget::OnTimeClicked()
{
  if (EDL::ShowEdlTimePicker(editor.edited))
    RefreshPageRows();
}

void
EdlSettingsWidget::OnLevelClicked()
{
  if (EDL::ShowEdlLevelPicker(editor.edited, false) == 1)
    RefreshPageRows();
}
