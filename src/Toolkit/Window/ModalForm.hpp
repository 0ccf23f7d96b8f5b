#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

class Window;

namespace UI {

/**
 * What the dialog stack of UI::SingleWindow needs of a modal dialog
 * form: the dialog layer's forms implement it.  UI thread.
 */
class ModalForm {
public:
  /** The modal result that cancels a form. */
  static constexpr int RESULT_CANCEL = 3;

  virtual ~ModalForm() noexcept = default;

  /** The form's window, a child of the single window. */
  virtual Window &GetFormWindow() noexcept = 0;

  /** A maximised form covers the whole single window. */
  virtual bool IsMaximised() const noexcept = 0;

  /** Ends the form's modal loop with @p result. */
  virtual void SetModalResult(int result) noexcept = 0;

  /**
   * Lays the form out in the dialog area @p rc: a form that fills the
   * area takes all of it, others keep their size (reduced to the area)
   * and are centred; a maximised form ignores it.
   */
  virtual void ReinitialiseLayout(const PixelRect &rc) = 0;
};

} // namespace UI
