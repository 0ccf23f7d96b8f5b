#include "ValueEntryDialogs.hpp"
#include "DigitEntry.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <memory>

static constexpr int RESULT_OK = 2;

std::uint16_t
AddTimeOffset(std::uint16_t minutes, int offset) noexcept
{
  if (minutes == 0xFFFF)
    return minutes;
  int m = (int(minutes) + offset) % 1440;
  if (m < 0)
    m += 1440;
  return std::uint16_t(m);
}

namespace {

/** One auto-sized dialog around digit entries of the client width. */
class EntryDialog {
public:
  WidgetDialog dialog;

  /* the caption comes translated: it is the row's label */
  EntryDialog(UI::SingleWindow &main, const char *caption)
    :dialog(WidgetDialog::Auto{}, main, UIGlobals::GetDialogLook(),
            caption != nullptr ? caption : "") {}

  /** A new entry over the client width; @p create lays it out. */
  template<typename F>
  std::unique_ptr<DigitEntry> Make(F &&create) {
    auto entry = std::make_unique<DigitEntry>(dialog.GetLook());
    const PixelRect client = dialog.GetClientAreaRect();
    create(*entry, dialog.GetClientAreaWindow(),
           PixelRect{0, 0, std::max(client.GetWidth(), 1), 1});
    entry->SetOnReturn(dialog.MakeModalResultCallback(RESULT_OK));
    return entry;
  }

  DigitEntry &Add(std::unique_ptr<DigitEntry> entry) {
    DigitEntry &e = *entry;
    dialog.SetWidget(std::make_unique<FixedWindowWidget>(std::move(entry)));
    return e;
  }

  void AddOkCancel() {
    dialog.AddButton(TranslateText("OK"), RESULT_OK);
    dialog.AddButton(TranslateText("Cancel"), UI::ModalForm::RESULT_CANCEL);
  }

  bool Run() {
    return dialog.ShowModal() == RESULT_OK;
  }
};

} // namespace

bool
DateEntryDialog(const char *caption, BrokenDate &value, bool nullable)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  const BrokenDate initial = value.IsPlausible()
    ? value : BrokenDate{1990, 1, 1, -1};

  EntryDialog d(*main, caption);
  DigitEntry &entry = d.Add(d.Make([](DigitEntry &e, ContainerWindow &p,
                                      const PixelRect &rc) {
    e.CreateDate(p, rc);
  }));
  entry.GetColumns().SetDate(initial);

  d.AddOkCancel();
  d.dialog.AddButton(TranslateText("Reset"), [&]{
    entry.GetColumns().SetDate(initial);
    entry.Changed();
  });
  if (nullable)
    d.dialog.AddButton(TranslateText("Clear"), [&]{
      entry.GetColumns().SetInvalid();
      entry.Changed();
    });

  if (!d.Run())
    return false;
  value = entry.GetColumns().GetDate();
  return true;
}

bool
TimeEntryDialog(const char *caption, std::uint16_t &minutes,
                int utc_offset, bool nullable)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  EntryDialog d(*main, caption);
  DigitEntry &entry = d.Add(d.Make([](DigitEntry &e, ContainerWindow &p,
                                      const PixelRect &rc) {
    e.CreateTime(p, rc);
  }));
  entry.GetColumns().SetTime(AddTimeOffset(minutes, utc_offset));

  d.AddOkCancel();
  d.dialog.AddButton(TranslateText("Now"), [&]{
    const BrokenDateTime now = BrokenDateTime::NowUTC();
    entry.GetColumns().SetTime(
      AddTimeOffset(std::uint16_t(now.hour * 60 + now.minute), utc_offset));
    entry.Changed();
  });
  if (nullable)
    d.dialog.AddButton(TranslateText("Clear"), [&]{
      entry.GetColumns().SetTime(0xFFFF);
      entry.Changed();
    });

  if (!d.Run())
    return false;
  minutes = AddTimeOffset(std::uint16_t(entry.GetColumns().GetTime()),
                          -utc_offset);
  return true;
}

bool
AngleEntryDialog(const char *caption, Angle &value)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  EntryDialog d(*main, caption);
  DigitEntry &entry = d.Add(d.Make([](DigitEntry &e, ContainerWindow &p,
                                      const PixelRect &rc) {
    e.CreateAngle(p, rc);
  }));
  entry.GetColumns().SetAngle(value);
  d.AddOkCancel();
  if (!d.Run())
    return false;
  value = entry.GetColumns().GetAngle();
  return true;
}

bool
NumberEntryDialog(const char *caption, int &value, unsigned length)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  EntryDialog d(*main, caption);
  DigitEntry &entry = d.Add(d.Make([length](DigitEntry &e,
                                            ContainerWindow &p,
                                            const PixelRect &rc) {
    e.CreateSigned(p, rc, length, 0);
  }));
  entry.GetColumns().SetValue(value);
  d.AddOkCancel();
  if (!d.Run())
    return false;
  value = entry.GetColumns().GetIntegerValue();
  return true;
}

bool
NumberEntryDialog(const char *caption, unsigned &value, unsigned length)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  EntryDialog d(*main, caption);
  DigitEntry &entry = d.Add(d.Make([length](DigitEntry &e,
                                            ContainerWindow &p,
                                            const PixelRect &rc) {
    e.CreateUnsigned(p, rc, length, 0);
  }));
  entry.GetColumns().SetValue(int(std::min(value, 2000000000u)));
  d.AddOkCancel();
  if (!d.Run())
    return false;
  value = entry.GetColumns().GetUnsignedValue();
  return true;
}

bool
GeoPointEntryDialog(const char *caption, GeoPoint &value,
                    CoordinateFormat format, bool nullable)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  EntryDialog d(*main, caption);
  auto lat = d.Make([format](DigitEntry &e, ContainerWindow &p,
                             const PixelRect &rc) {
    e.CreateLatitude(p, rc, format);
  });
  auto lon = d.Make([format](DigitEntry &e, ContainerWindow &p,
                             const PixelRect &rc) {
    e.CreateLongitude(p, rc, format);
  });
  DigitEntry &latitude = *lat, &longitude = *lon;

  auto set_none = [&]{
    latitude.GetColumns().SetInvalid();
    longitude.GetColumns().SetInvalid();
    latitude.Changed();
    longitude.Changed();
  };

  if (value.IsValid()) {
    latitude.GetColumns().SetLatitude(value.latitude, format);
    longitude.GetColumns().SetLongitude(value.longitude, format);
  } else
    set_none();

  d.dialog.SetWidget(std::make_unique<TwoWidgets>(
    std::make_unique<FixedWindowWidget>(std::move(lat)),
    std::make_unique<FixedWindowWidget>(std::move(lon)), true));

  d.AddOkCancel();
  if (nullable)
    d.dialog.AddButton(TranslateText("Clear"), set_none);

  if (!d.Run())
    return false;

  const Angle la = latitude.GetColumns().GetLatitude(format);
  const Angle lo = longitude.GetColumns().GetLongitude(format);
  if (!latitude.GetColumns().valid || !longitude.GetColumns().valid)
    value = GeoPoint::Invalid();
  else
    value = GeoPoint(lo, la);
  return true;
}
