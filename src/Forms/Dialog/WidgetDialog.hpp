#pragma once

#include "ButtonPanel.hpp"
#include "Forms/Form/Form.hpp"
#include "Forms/Widget/ManagedWidget.hpp"

#include <memory>
#include <string_view>

class Widget;

/** How an automatically sized dialog places its buttons and itself. */
struct AutoSizeLayout {
  /** buttons in a column at the left (else rows at the bottom) */
  bool left;
  /** the form in the dialog area */
  PixelRect form;
};

/**
 * Where an automatically sized dialog goes in @p area: @p min_size and
 * @p max_size are the widget's, @p title_height the form's title,
 * @p widths the button widths.
 */
[[gnu::pure]] AutoSizeLayout
CalculateAutoSize(const PixelRect &area, PixelSize min_size,
                  PixelSize max_size, unsigned title_height,
                  std::span<const unsigned> widths);

/**
 * The modal dialog that holds one widget and a button panel: sized
 * around the widget, filling the dialog area, or at an explicit
 * rectangle.  OK (2) asks the widget to save first and keeps the
 * dialog open when that fails.
 */
class WidgetDialog : public WndForm {
public:
  struct Auto {};
  struct Full {};

protected:
  ButtonPanel buttons;
  ManagedWidget widget;

  bool full = false;
  bool auto_size = false;
  bool changed = false;

public:
  /** Sized around its widget. */
  WidgetDialog(Auto, UI::SingleWindow &parent, const DialogLook &look,
               std::string_view caption);
  WidgetDialog(Auto, UI::SingleWindow &parent, const DialogLook &look,
               std::string_view caption, std::unique_ptr<Widget> w);

  /** Always fills the dialog area. */
  WidgetDialog(Full, UI::SingleWindow &parent, const DialogLook &look,
               std::string_view caption);
  WidgetDialog(Full, UI::SingleWindow &parent, const DialogLook &look,
               std::string_view caption, std::unique_ptr<Widget> w);

  /** At @p rc. */
  WidgetDialog(UI::SingleWindow &parent, const DialogLook &look,
               const PixelRect &rc, std::string_view caption,
               std::unique_ptr<Widget> w);

  ~WidgetDialog() noexcept override;

  ButtonPanel &GetButtonPanel() noexcept {
    return buttons;
  }

  bool GetChanged() const noexcept {
    return changed;
  }

  bool IsAutoSize() const noexcept {
    return auto_size;
  }

  void SetWidget(std::unique_ptr<Widget> w);

  /** Takes ownership of @p w. */
  void SetWidget(Widget *w) {
    SetWidget(std::unique_ptr<Widget>(w));
  }

  Widget &GetWidget() const noexcept {
    return *widget.Get();
  }

  ManagedWidget &GetManagedWidget() noexcept {
    return widget;
  }

  /** Unprepares the widget and hands it back to the caller. */
  std::unique_ptr<Widget> StealWidget() noexcept {
    return widget.Steal();
  }

  Button &AddButton(std::string_view caption, Button::Callback callback) {
    return buttons.Add(caption, std::move(callback));
  }

  Button &AddButton(std::string_view caption, int modal_result) {
    return buttons.Add(caption, MakeModalResultCallback(modal_result));
  }

  Button &AddSymbolButton(std::string_view symbol,
                          Button::Callback callback) {
    return buttons.AddSymbol(symbol, std::move(callback));
  }

  Button &AddButton(std::unique_ptr<ButtonRenderer> renderer,
                    Button::Callback callback) {
    return buttons.AddWithRenderer(std::move(renderer), std::move(callback));
  }

  void AddButtonKey(unsigned key_code) noexcept {
    buttons.AddKey(key_code);
  }

  /** Sizes and centres the dialog around its widget in @p area. */
  void AutoSize(const PixelRect &area);

  int ShowModal();

  /* WndForm */
  void SetModalResult(int result) noexcept override;
  void ReinitialiseLayout(const PixelRect &area) override;
  void SetDefaultFocus() noexcept override;
  bool OnAnyKeyDown(unsigned key_code) override;
  void OnDestroy() noexcept override;
  void OnResize(PixelSize new_size) override;

protected:
  /** Lays the buttons out and gives the widget the rest (not when
      sized automatically). */
  virtual void LayoutWidget();

private:
  [[gnu::pure]] PixelRect GetDialogArea() noexcept;
};

/** A widget dialog with typed access to its widget. */
template<typename T>
class TWidgetDialog : public WidgetDialog {
public:
  using WidgetDialog::WidgetDialog;

  T &GetWidget() const noexcept {
    return static_cast<T &>(WidgetDialog::GetWidget());
  }

  template<typename... Args>
  T &CreateWidget(Args &&...args) {
    auto w = std::make_unique<T>(std::forward<Args>(args)...);
    T &result = *w;
    SetWidget(std::move(w));
    return result;
  }
};

/**
 * An automatic-size dialog with @p widget and "OK" and "Cancel"; the
 * caller keeps the widget (unprepared afterwards).  True only when OK
 * was pressed and the widget reported a change.
 */
bool
ShowOkCancelWidgetDialog(UI::SingleWindow &parent, const DialogLook &look,
                         std::string_view caption, Widget &widget);

/** The same at an explicit rectangle. */
bool
ShowOkCancelWidgetDialog(UI::SingleWindow &parent, const DialogLook &look,
                         const PixelRect &rc, std::string_view caption,
                         Widget &widget);
