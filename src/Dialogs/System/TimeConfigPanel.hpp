#pragma once

#include "Forms/DataField/DataField.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Foundation/Time/Clock.hpp"
#include "Foundation/Time/RoughTime.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <cstdint>
#include <memory>
#include <string>

class Widget;

/**
 * The "Time" page: where the UTC offset comes from (the system, a named
 * zone with its daylight rules, or a fixed offset), the local time that
 * results, shown live, and setting the clock from GPS.
 */
class TimeConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    SOURCE,
    TIME_ZONE,
    MANUAL_OFFSET,
    LOCAL_TIME,
    GPS_TIME,
  };

private:
  std::int16_t manual_offset = 0;
  bool manual_edited = false;
  bool manual_choice_present = false;

  UI::PeriodicTimer local_time_timer{[this]{ UpdateLocalTime(); }};

public:
  using RowFormWidget::RowFormWidget;
  ~TimeConfigPanel() noexcept override;

  /** The offset in minutes that @p source gives now. */
  RoughTimeDelta EffectiveUTCOffset(unsigned source) const noexcept;

  std::int16_t GetManualOffset() const noexcept { return manual_offset; }

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

private:
  void FillSourceChoices(unsigned selected) noexcept;
  void UpdateManualChoice() noexcept;
  void UpdateEnabled(unsigned source) noexcept;
  void UpdateLocalTime() noexcept;
  [[gnu::pure]] std::string SelectedZone() const noexcept;

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;
};

/** "hh:mm (UTC+hh:mm)" of @p utc_seconds (of the day) at @p offset. */
std::string
FormatLocalTimeRow(unsigned utc_seconds, RoughTimeDelta offset) noexcept;

std::unique_ptr<Widget>
CreateTimeConfigPanel();
