#pragma once

#include "Forms/DataField/DataField.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

#include <cstdint>
#include <memory>
#include <string>

class Widget;

/** The "Site Files" page: the data files the program loads. */
class SiteConfigPanel final : public RowFormWidget {
public:
  enum Row : unsigned {
    DATA_PATH,
    MAP_FILE,
    WAYPOINTS,
    WATCHED_WAYPOINTS,
    AIRFIELD_DETAILS,
    AIRSPACE,
    FLARM_DATABASE,
    CHECKLIST,
    FREQUENCIES,
    USER_REPOSITORIES,
  };

  using RowFormWidget::RowFormWidget;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

/**
 * The "System" page: the installation's settings, kept in the system
 * configuration file, not in the profile.
 */
class SystemConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    ZEPLOR_BEHAVIOUR,
    DEVICES_IN_PROFILE,
    RESOLUTION,
    DEVICES,
    TEST_VERSIONS,
  };

private:
  bool prepared_test_versions = false;
  bool saved = false;

public:
  using RowFormWidget::RowFormWidget;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  bool Save(bool &changed) noexcept override;

private:
  void OnDevices() noexcept;

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;
};

/**
 * The enabled devices of the first eight slots, joined by ", "; the
 * translated "None" without any.
 */
std::string
DescribeEnabledDevices();

/**
 * The resolution choices for the stored @p value: "Automatic" (or
 * "Device setting" with @p device when that is set), the fixed
 * resolutions, and @p value in its place when it is none of them.
 */
void
FillResolutionChoices(DataFieldEnum &df, std::uint32_t value,
                      std::uint32_t device);

std::unique_ptr<Widget>
CreateSiteConfigPanel();

std::unique_ptr<Widget>
CreateSystemConfigPanel();
