#pragma once

#include "TopWindow.hpp"

#include <vector>

namespace UI {

class ModalForm;

/**
 * A top window that hosts modal dialogs.  The forms are ordinary child
 * windows; while one runs modally it is on the dialog stack, which lays
 * dialogs out in the dialog area (the client area above a reserved strip
 * at the bottom), lets a close request cancel the topmost dialog, and
 * makes open dialogs follow a resize.  Destroying it stops the event
 * loop.  UI thread only.
 */
class SingleWindow : public TopWindow {
  /** the open modal forms, the topmost last; not owned */
  std::vector<ModalForm *> dialogs;

  /** where dialogs are laid out */
  PixelRect dialog_area{0, 0, 0, 0};

  /** the window in the reserved strip at the bottom, or null */
  Window *bottom_window = nullptr;
  unsigned reserved_height = 0;

public:
  SingleWindow() noexcept = default;
  ~SingleWindow() noexcept override;

  bool HasDialog() const noexcept {
    return !dialogs.empty();
  }

  /** The topmost dialog, or null. */
  ModalForm *GetTopDialog() const noexcept {
    return dialogs.empty() ? nullptr : dialogs.back();
  }

  const PixelRect &GetCurrentDialogArea() const noexcept {
    return dialog_area;
  }

  Window *GetBottomWindow() const noexcept {
    return bottom_window;
  }

  unsigned GetReservedHeight() const noexcept {
    return reserved_height;
  }

  /**
   * @p rc with its bottom raised by the reserved height, but by no more
   * than half its height.
   */
  [[gnu::pure]] PixelRect GetDialogArea(const PixelRect &rc) const noexcept;

  /**
   * Sets the window in the strip at the bottom and the strip's height
   * (0 without a window).  Open dialogs keep their place; the next
   * ones, and all after a resize, are laid out in the new dialog area.
   */
  void SetBottomWindow(Window *window, unsigned height);

  /**
   * Pushes @p form (its modal loop starts), tells the subclass, then
   * recomputes the dialog area and lets the form lay itself out in it.
   */
  void AddDialog(ModalForm &form);

  /** Removes the topmost dialog (its modal loop ended). */
  virtual void RemoveDialog() noexcept;

  /** Cancels the topmost dialog, if any. */
  void CancelDialog() noexcept;

  /** A close request with a dialog open cancels the topmost dialog. */
  bool OnClose() override;

  /** Destroys the children, then tells the event queue to quit. */
  void OnDestroy() noexcept override;

  void OnResize(PixelSize new_size) override;

protected:
  /** After the stack changed; the main window updates its layout. */
  virtual void OnDialogsChanged() noexcept {}

private:
  /** Moves the open dialogs into @p new_area of a window of @p size. */
  void RelayoutDialogs(PixelSize size, const PixelRect &new_area);
};

} // namespace UI
