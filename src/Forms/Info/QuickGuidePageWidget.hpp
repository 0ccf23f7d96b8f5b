#pragma once

#include "Forms/Widget/Widget.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/CheckBoxControl.hpp"

#include <functional>
#include <memory>
#include <string>

struct DialogLook;
class RichTextWidget;
class VScrollWidget;

/**
 * A page of the welcome dialog: a scrolling markdown text and, at the
 * bottom, an optional footer with a check box or one or two buttons.
 */
class QuickGuidePageWidget final : public NullWidget {
public:
  enum class FooterKind : unsigned {
    NONE = 0,
    CHECK_BOX = 1,
    ONE_BUTTON = 2,
    TWO_BUTTONS = 3,
  };

  using ChangeFunction = std::function<void(bool checked)>;
  using Callback = std::function<void()>;

private:
  const DialogLook &look;
  std::string text;
  FooterKind footer;

  std::string check_label;
  bool checked = false;
  ChangeFunction on_change;

  std::string captions[2];
  Callback callbacks[2];

  std::function<void()> on_link_activated;

  std::unique_ptr<VScrollWidget> content;
  RichTextWidget *rich_text = nullptr;

  CheckBoxControl check_box;
  Button buttons[2];

  bool prepared = false, visible = false;

  QuickGuidePageWidget(const DialogLook &_look, const char *_text,
                       FooterKind _footer);

public:
  ~QuickGuidePageWidget() noexcept override;

  static std::unique_ptr<QuickGuidePageWidget>
  Plain(const DialogLook &look, const char *text);

  static std::unique_ptr<QuickGuidePageWidget>
  WithCheckBox(const DialogLook &look, const char *text, const char *label,
               bool initial, ChangeFunction on_change);

  static std::unique_ptr<QuickGuidePageWidget>
  WithButton(const DialogLook &look, const char *text, const char *caption,
             Callback callback);

  static std::unique_ptr<QuickGuidePageWidget>
  WithTwoButtons(const DialogLook &look, const char *text,
                 const char *caption1, Callback callback1,
                 const char *caption2, Callback callback2);

  FooterKind GetFooterKind() const noexcept { return footer; }

  /** The box's state without calling its change function. */
  void SetChecked(bool value) noexcept;
  [[gnu::pure]] bool IsChecked() const noexcept;

  /** Replaces the text (and the shown document when prepared). */
  void SetText(const char *text);

  /** Before Prepare(): called after an internal link was followed. */
  void SetLinkHandler(std::function<void()> f) noexcept {
    on_link_activated = std::move(f);
  }

  CheckBoxControl &GetCheckBox() noexcept { return check_box; }
  Button &GetButton(unsigned i) noexcept { return buttons[i]; }
  RichTextWidget *GetRichText() const noexcept { return rich_text; }

  /** Focuses the footer's control (@p last: the second of two buttons);
      false without a footer. */
  bool FocusFooter(bool last) noexcept;

  /** The content and the footer in @p rc. */
  [[gnu::pure]] static PixelRect ContentRect(PixelRect rc,
                                             bool footer) noexcept;

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Initialise(ContainerWindow &parent, const PixelRect &rc) override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;

private:
  void MoveFooter(const PixelRect &rc) noexcept;
};
