#pragma once

#include "StorageManager.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"

#include <memory>
#include <vector>

class WidgetDialog;
class Button;

/**
 * The writable devices of the storage manager, refreshed on every
 * storage event while the list is prepared.
 */
class StorageListWidget final : public ListWidget, public StorageEventListener {
  WidgetDialog *dialog;
  Button *select_button = nullptr;
  std::vector<std::shared_ptr<StorageDevice>> devices;
  TwoTextRowsRenderer row_renderer;

public:
  explicit StorageListWidget(WidgetDialog &_dialog) noexcept
    :dialog(&_dialog) {}
  ~StorageListWidget() noexcept override;

  void SetSelectButton(Button &b) noexcept { select_button = &b; }

  const std::vector<std::shared_ptr<StorageDevice>> &GetDevices() const noexcept {
    return devices;
  }

  std::shared_ptr<StorageDevice> GetCursorDevice() const noexcept;

  /** The manager's current list again. */
  void Refresh();

  /** "Scan": refresh and say what changed. */
  void Scan();

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;

  /* StorageEventListener */
  void OnStorageEvent(const StorageEvent &event) noexcept override;

  /* ListItemRenderer */
  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned i) noexcept override;

  /* ListCursorHandler */
  bool CanActivateItem(unsigned) const noexcept override { return true; }
  void OnActivateItem(unsigned i) noexcept override;

private:
  void CollectDevices();
  void UpdateSelectButton() noexcept;
};
