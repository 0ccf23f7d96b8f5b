#pragma once

#include "Widget.hpp"

#include <memory>
#include <string>

class WndProperty;

/**
 * A one-line read-only header (a caption and a value, for example the
 * current location) above an inner widget that the derived class owns.
 */
class PropertyWidgetContainer : public NullWidget {
protected:
  /** translated; set by the derived class */
  std::string caption;

private:
  std::unique_ptr<WndProperty> header;
  PixelRect header_rc{0, 0, 0, 0}, body_rc{0, 0, 0, 0};

public:
  ~PropertyWidgetContainer() noexcept override;

  [[gnu::pure]] virtual Widget &GetWidget() noexcept = 0;
  [[gnu::pure]] virtual const Widget &GetWidget() const noexcept = 0;

  /** Splits @p rc into the header and the body below it. */
  void UpdateLayout(const PixelRect &rc) noexcept;

  const PixelRect &GetHeaderRect() const noexcept { return header_rc; }
  const PixelRect &GetBodyRect() const noexcept { return body_rc; }

  WndProperty *GetHeader() const noexcept { return header.get(); }

  /** Creates the header and prepares the inner widget below it. */
  void PrepareHeader(ContainerWindow &parent, const PixelRect &rc);

  void SetHeaderText(const char *text) noexcept;

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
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
};
