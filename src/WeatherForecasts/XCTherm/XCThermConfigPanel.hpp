#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"

#include <memory>

class Widget;

/**
 * The "XC Therm" page of the weather settings: the account, the region
 * and the automatic layer and time.  The weather dialog shows it in the
 * XC Therm tab's place until the account is complete.
 */
class XCThermConfigPanel final : public RowFormWidget {
public:
  enum Rows : unsigned {
    EMAIL,
    PASSWORD,
    REGION,
    AUTO_SWITCH,
  };

  using RowFormWidget::RowFormWidget;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) noexcept override;

  /** The password goes to the credential store, the profile holding
      only its reference. */
  bool Save(bool &changed) noexcept override;

private:
  const char *TextOf(unsigned row) const noexcept;
};

std::unique_ptr<Widget>
CreateXCThermConfigPanel();
