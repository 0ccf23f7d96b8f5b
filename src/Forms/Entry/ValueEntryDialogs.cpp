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

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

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

using EntryCreate =
  std::function<void(DigitEntry &, ContainerWindow &, const PixelRect &)>;

/** @p create, one of the Create...() of DigitEntry, with @p args after the
    rectangle. */
template<typename... A>
EntryCreate
Entry(void (DigitEntry::*create)(ContainerWindow &, const PixelRect &, A...),
      std::type_identity_t<A>... args)
{
  return [=](DigitEntry &e, ContainerWindow &parent, const PixelRect &rc) {
    (e.*create)(parent, rc, args...);
  };
}

/** The columns of a dialog's entries, top to bottom. */
using Columns = std::span<DigitColumns *const>;

using ColumnsAction = std::function<void(Columns)>;

struct EntryButton {
  /** translated */
  const char *label;

  /** changes the columns; the entries are drawn again after it */
  ColumnsAction action;
};

/** What sets one value entry dialog apart from the others. */
struct EntryParts {
  /** one digit entry each; a second one stacks below the first */
  std::vector<EntryCreate> entries = {};

  /** fills the columns before the dialog opens */
  ColumnsAction load = {};

  /** the buttons after OK and Cancel */
  std::vector<EntryButton> buttons = {};

  /** where the value may be none: "Clear", the last button */
  ColumnsAction clear = {};

  /** reads the columns back after OK */
  ColumnsAction store = {};
};

/**
 * The frame of every value entry dialog: auto-sized around the entries
 * over the client width, with OK, Cancel and the parts' buttons.  False
 * when cancelled or when there is no main window.
 */
bool
RunEntryDialog(const char *caption, const EntryParts &parts)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  /* the caption comes translated: it is the row's label */
  WidgetDialog dialog(WidgetDialog::Auto{}, *main, UIGlobals::GetDialogLook(),
                      caption != nullptr ? caption : "");

  std::vector<std::unique_ptr<Widget>> widgets;
  std::vector<DigitEntry *> entries;
  std::vector<DigitColumns *> columns;
  for (const EntryCreate &create : parts.entries) {
    auto entry = std::make_unique<DigitEntry>(dialog.GetLook());
    const PixelRect client = dialog.GetClientAreaRect();
    create(*entry, dialog.GetClientAreaWindow(),
           PixelRect{0, 0, std::max(client.GetWidth(), 1), 1});
    entry->SetOnReturn(dialog.MakeModalResultCallback(RESULT_OK));
    entries.push_back(entry.get());
    columns.push_back(&entry->GetColumns());
    widgets.push_back(std::make_unique<FixedWindowWidget>(std::move(entry)));
  }

  if (widgets.size() == 1)
    dialog.SetWidget(std::move(widgets.front()));
  else
    dialog.SetWidget(std::make_unique<TwoWidgets>(std::move(widgets[0]),
                                                  std::move(widgets[1]), true));

  parts.load(columns);

  auto add = [&](const char *label, const ColumnsAction &action) {
    dialog.AddButton(label, [&columns, &entries, &action] {
      action(columns);
      for (DigitEntry *e : entries)
        e->Changed();
    });
  };

  dialog.AddButton(TranslateText("OK"), RESULT_OK);
  dialog.AddButton(TranslateText("Cancel"), UI::ModalForm::RESULT_CANCEL);
  for (const EntryButton &button : parts.buttons)
    add(button.label, button.action);
  if (parts.clear)
    add(TranslateText("Clear"), parts.clear);

  if (dialog.ShowModal() != RESULT_OK)
    return false;
  parts.store(columns);
  return true;
}

} // namespace

bool
DateEntryDialog(const char *caption, BrokenDate &value, bool nullable)
{
  const BrokenDate initial = value.IsPlausible()
    ? value : BrokenDate{1990, 1, 1, -1};
  const ColumnsAction reset = [initial](Columns c) { c[0]->SetDate(initial); };

  EntryParts parts{
    .entries = {Entry(&DigitEntry::CreateDate)},
    .load = reset,
    .buttons = {{TranslateText("Reset"), reset}},
    .store = [&value](Columns c) { value = c[0]->GetDate(); },
  };
  if (nullable)
    parts.clear = [](Columns c) { c[0]->SetInvalid(); };
  return RunEntryDialog(caption, parts);
}

bool
TimeEntryDialog(const char *caption, std::uint16_t &minutes,
                int utc_offset, bool nullable)
{
  const auto set_now = [utc_offset](Columns c) {
    const BrokenDateTime now = BrokenDateTime::NowUTC();
    c[0]->SetTime(
      AddTimeOffset(std::uint16_t(now.hour * 60 + now.minute), utc_offset));
  };

  EntryParts parts{
    .entries = {Entry(&DigitEntry::CreateTime)},
    .load =
      [&](Columns c) { c[0]->SetTime(AddTimeOffset(minutes, utc_offset)); },
    .buttons = {{TranslateText("Now"), set_now}},
    .store =
      [&](Columns c) {
        minutes = AddTimeOffset(std::uint16_t(c[0]->GetTime()), -utc_offset);
      },
  };
  if (nullable)
    parts.clear = [](Columns c) { c[0]->SetTime(0xFFFF); };
  return RunEntryDialog(caption, parts);
}

bool
AngleEntryDialog(const char *caption, Angle &value)
{
  const EntryParts parts{
    .entries = {Entry(&DigitEntry::CreateAngle)},
    .load = [&value](Columns c) { c[0]->SetAngle(value); },
    .store = [&value](Columns c) { value = c[0]->GetAngle(); },
  };
  return RunEntryDialog(caption, parts);
}

bool
NumberEntryDialog(const char *caption, int &value, unsigned length)
{
  const EntryParts parts{
    .entries = {Entry(&DigitEntry::CreateSigned, length, 0)},
    .load = [&value](Columns c) { c[0]->SetValue(value); },
    .store = [&value](Columns c) { value = c[0]->GetIntegerValue(); },
  };
  return RunEntryDialog(caption, parts);
}

bool
NumberEntryDialog(const char *caption, unsigned &value, unsigned length)
{
  const auto load = [&value](Columns c) {
    c[0]->SetValue(int(std::min(value, 2000000000u)));
  };

  const EntryParts parts{
    .entries = {Entry(&DigitEntry::CreateUnsigned, length, 0)},
    .load = load,
    .store = [&value](Columns c) { value = c[0]->GetUnsignedValue(); },
  };
  return RunEntryDialog(caption, parts);
}

bool
GeoPointEntryDialog(const char *caption, GeoPoint &value,
                    CoordinateFormat format, bool nullable)
{
  /* the latitude above the longitude */
  const auto set_none = [](Columns c) {
    c[0]->SetInvalid();
    c[1]->SetInvalid();
  };

  EntryParts parts{
    .entries =
      {
        Entry(&DigitEntry::CreateLatitude, format),
        Entry(&DigitEntry::CreateLongitude, format),
      },
    .load =
      [&](Columns c) {
        if (value.IsValid()) {
          c[0]->SetLatitude(value.latitude, format);
          c[1]->SetLongitude(value.longitude, format);
        } else
          set_none(c);
      },
    .store =
      [&](Columns c) {
        const Angle la = c[0]->GetLatitude(format);
        const Angle lo = c[1]->GetLongitude(format);
        if (!c[0]->valid || !c[1]->valid)
          value = GeoPoint::Invalid();
        else
          value = GeoPoint(lo, la);
      },
  };
  if (nullable)
    parts.clear = set_none;
  return RunEntryDialog(caption, parts);
}
