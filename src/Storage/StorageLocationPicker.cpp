#include "StorageLocationPicker.hpp"
#include "StorageListWidget.hpp"
#include "StorageManager.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Util/FormatUtil.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Formatter/NumberFormatter.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <algorithm>

static AllocatedPath last_storage_location;

Path
GetLastStorageLocation() noexcept
{
  return last_storage_location;
}

void
SetLastStorageLocation(Path path)
{
  last_storage_location = path.IsNull() ? AllocatedPath{} : AllocatedPath{path};
}

StorageListWidget::~StorageListWidget() noexcept = default;

void
StorageListWidget::CollectDevices()
{
  devices.clear();
  if (auto *manager = GetStorageManager()) {
    for (auto &d : manager->GetDevices())
      if ((d->IsWritable() || d->NeedsAccessGrant()) && !d->GetName().empty())
        devices.push_back(std::move(d));
  }
  std::stable_sort(devices.begin(), devices.end(), [](const auto &a, const auto &b){
    return !a->NeedsAccessGrant() && b->NeedsAccessGrant();
  });
}

void
StorageListWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  CreateList(parent, look, rc,
             row_renderer.CalculateLayout(look.text_font, look.small_font));
  CollectDevices();
  GetList().SetLength(devices.size());
  UpdateSelectButton();
  if (auto *manager = GetStorageManager())
    manager->AddListener(*this);
}

void
StorageListWidget::Unprepare() noexcept
{
  if (auto *manager = GetStorageManager())
    manager->RemoveListener(*this);
  ListWidget::Unprepare();
}

void
StorageListWidget::UpdateSelectButton() noexcept
{
  if (select_button != nullptr)
    select_button->SetEnabled(!devices.empty());
}

void
StorageListWidget::Refresh()
{
  CollectDevices();
  if (IsDefined()) {
    GetList().SetLength(devices.size());
    GetList().Invalidate();
  }
  UpdateSelectButton();
}

void
StorageListWidget::OnStorageEvent(const StorageEvent &) noexcept
try {
  Refresh();
} catch (...) {
  LogError(std::current_exception());
}

void
StorageListWidget::Scan()
{
  const unsigned old_count = devices.size();
  Refresh();
  const unsigned new_count = devices.size();

  char text[128];
  if (new_count > old_count)
    FormatCountsText(text, TranslateText("Found %u new device(s). %u total."),
                     new_count - old_count, int(new_count));
  else if (new_count < old_count)
    FormatCountsText(text, TranslateText("Removed %u device(s). %u remaining."),
                     old_count - new_count, int(new_count));
  else
    FormatCountsText(text, TranslateText("No changes. %u device(s)."),
                     new_count, 0);
  show_message_box(text, TranslateTextInContext("Button", "Scan"),
                   MB_OK | MB_ICONINFORMATION);
}

std::shared_ptr<StorageDevice>
StorageListWidget::GetCursorDevice() const noexcept
{
  if (!IsDefined())
    return nullptr;
  const unsigned i = GetList().GetCursorIndex();
  return i < devices.size() ? devices[i] : nullptr;
}

void
StorageListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                               unsigned i) noexcept
try {
  if (i >= devices.size())
    return;
  const StorageDevice &d = *devices[i];

  std::string title;
  if (d.NeedsAccessGrant())
    title = d.GetLabel() + " - " + TranslateTextInContext("Button", "Grant access");
  else {
    title = d.GetLabel();
    if (title.empty())
      title = d.GetName();
  }

  std::string subtitle;
  if (const std::string id = d.GetId(); !id.empty() && id != title)
    subtitle = id;
  else if (const std::string name = d.GetName(); name != title)
    subtitle = name;

  row_renderer.DrawFirstRow(canvas, rc, title);
  if (const auto space = d.GetFreeSpace()) {
    char free_text[64], total_text[64];
    FormatByteSize(free_text, sizeof(free_text), space->free);
    FormatByteSize(total_text, sizeof(total_text), space->total);
    const std::string text = std::string{free_text} + " / " + total_text;
    row_renderer.DrawRightSecondRow(canvas, rc, text);
  }
  if (!subtitle.empty())
    row_renderer.DrawSecondRow(canvas, rc, subtitle);
} catch (...) {
}

void
StorageListWidget::OnActivateItem(unsigned) noexcept
{
  if (dialog != nullptr)
    dialog->SetModalResult(2);
}

AllocatedPath
PickStorageLocation()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return nullptr;

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateTextInContext("Menu", "Choose location"));
  auto widget = std::make_unique<StorageListWidget>(dialog);
  StorageListWidget &list = *widget;
  list.SetSelectButton(dialog.AddButton(TranslateText("Select"), 2));
  dialog.AddButton(TranslateTextInContext("Button", "Scan"),
                   [&list]{ list.Scan(); });
  dialog.AddButton(TranslateText("Cancel"), 3);
  dialog.GetButtonPanel().StartSelection(0);
  dialog.SetWidget(std::move(widget));

  if (dialog.ShowModal() != 2)
    return nullptr;

  const auto device = list.GetCursorDevice();
  if (!device)
    return nullptr;
  const std::string name = device->GetName();
  AllocatedPath result = AllocatedPath::FromUTF8(std::string_view{name});
  SetLastStorageLocation(result);
  return result;
}
