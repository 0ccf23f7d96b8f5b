#pragma once

#include "Forms/DataField/DataField.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

#include <memory>
#include <string>

class Widget;
struct TrackingSettings;

/** The ids (seconds) of the tracking-interval row. */
inline constexpr unsigned TRACKING_INTERVALS[] = {
  1, 2, 3, 5, 10, 15, 20, 30, 45, 60, 120, 180, 300, 600, 900, 1200, 1800,
  2400, 3000, 3600,
};

/** The entry nearest to @p seconds; on a tie the earlier one. */
[[gnu::const]] unsigned
NearestTrackingInterval(unsigned seconds) noexcept;

/** Adds the "Tracking Interval" row selecting the nearest entry. */
void
AddTrackingIntervalRow(RowFormWidget &form, unsigned seconds);

/** Reads a key as hexadecimal up to the first other character. */
[[gnu::pure]] std::uint64_t
ParseTrackingKey(const char *text) noexcept;

/** "SkyLines": live tracking and friends' traffic from SkyLines. */
class SkyLinesConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    ENABLED,
    INTERVAL,
    TRAFFIC_ENABLED,
    NEAR_TRAFFIC_ENABLED,
    KEY,
  };

  using RowFormWidget::RowFormWidget;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

private:
  void UpdateEnabled() noexcept;

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;
};

/** "Zeplor Cloud": the cloud opt-in, its traffic, thermals and server. */
class CloudConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    ENABLED,
    SHOW_TRAFFIC,
    SHOW_THERMALS,
    HOST,
    PORT,
    OWN_FLARM_IDS,
  };

private:
  /** the formatted help of the own-id row */
  std::string own_ids_help;

  /** the pilot changed the first row (an undecided opt-in stays
      undecided otherwise) */
  bool enabled_touched = false;

public:
  using RowFormWidget::RowFormWidget;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

private:
  void UpdateEnabled() noexcept;

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;
};

/** "LiveTrack24": publishing the flight to a LiveTrack24 server. */
class LiveTrack24ConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    ENABLED,
    INTERVAL,
    VEHICLE_TYPE,
    VEHICLE_NAME,
    SERVER,
    USERNAME,
    PASSWORD,
    /** the service's login goes over plain http */
    PLAIN_HTTP_NOTICE,
  };

  using RowFormWidget::RowFormWidget;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

private:
  void UpdateEnabled() noexcept;

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;
};

std::unique_ptr<Widget>
CreateSkyLinesConfigPanel();

std::unique_ptr<Widget>
CreateCloudConfigPanel();

std::unique_ptr<Widget>
CreateLiveTrack24ConfigPanel();
