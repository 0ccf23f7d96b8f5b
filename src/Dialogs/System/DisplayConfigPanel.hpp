#pragma once

#include "Forms/DataField/DataField.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

#include <cstdint>
#include <memory>

class Widget;

/** The "Screen" page: display type, resolution and orientation. */
class DisplayConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    DISPLAY_TYPE,
    RESOLUTION,
    ORIENTATION,
  };

private:
  std::uint8_t prepared_orientation = 0;
  bool saved = false;

public:
  using RowFormWidget::RowFormWidget;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  bool Save(bool &changed) noexcept override;

private:
  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;
};

/** Turns the main window to @p orientation (a ScreenOrientation). */
void
ApplyDisplayOrientation(std::uint8_t orientation) noexcept;

std::unique_ptr<Widget>
CreateDisplayConfigPanel();
