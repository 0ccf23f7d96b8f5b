#pragma once

#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <functional>
#include <memory>

class ButtonPanelWidget;

/**
 * The tab of an account service: its configuration panel (with a
 * "Continue" button) until user name and password are known, then the
 * service's own widget.  It switches once and never goes back.
 */
class WeatherCredentialGateWidget final : public Widget {
public:
  using CredentialsTest = std::function<bool()>;
  using Factory = std::function<std::unique_ptr<Widget>()>;

private:
  CredentialsTest has_credentials;
  Factory make_content;

  /* the configuration panel in a VScrollWidget in a ButtonPanelWidget */
  std::unique_ptr<ButtonPanelWidget> login;
  std::unique_ptr<Widget> content;

  bool showing_content = false;
  bool continue_added = false;
  bool prepared = false, visible = false;

  ContainerWindow *parent = nullptr;
  PixelRect rect{};

public:
  WeatherCredentialGateWidget(CredentialsTest _has_credentials,
                              const Factory &make_login,
                              Factory _make_content);
  ~WeatherCredentialGateWidget() noexcept override;

  bool IsShowingContent() const noexcept {
    return showing_content;
  }

  Widget &GetLogin() const noexcept;

  Widget &GetContent() const noexcept {
    return *content;
  }

  /** Adds the "Continue" button to the login panel, once. */
  void EnsureContinueButton();

  /** What "Continue" does. */
  void OnContinue();

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Initialise(ContainerWindow &parent, const PixelRect &rc) override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  bool Save(bool &changed) noexcept override;
  bool Activate() noexcept override;
  void Reactivate() noexcept override;
  void Show(const PixelRect &rc) override;
  bool CanLeave() noexcept override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;

private:
  Widget &Current() const noexcept;
};
