#pragma once

#include "Protocol.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Toolkit/Job/Job.hpp"

#include <array>
#include <string>

class CAI302Device;

/** The instrument's units and sink tone, from its active pilot record. */
class CAI302UnitsEditor final : public RowFormWidget {
  CAI302::CAI302Pilot pilot;

public:
  /** The rows' values in row order: vario, altitude, temperature,
      pressure, distance, speed, sink tone. */
  using Values = std::array<unsigned, 7>;

  CAI302UnitsEditor(const DialogLook &look,
                    const CAI302::CAI302Pilot &_pilot) noexcept
    :RowFormWidget(look), pilot(_pilot) {}

  const CAI302::CAI302Pilot &GetPilot() const noexcept {
    return pilot;
  }

  static Values GetValues(const CAI302::CAI302Pilot &pilot) noexcept;

  /** Replaces only the bits of the rows that changed.
      @return whether any did */
  static bool Apply(CAI302::CAI302Pilot &pilot, const Values &values) noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

/** Uploads a waypoint file into the instrument (a job thread). */
class CAI302WaypointUploader final : public Job {
  const std::string path;
  CAI302Device &device;

public:
  CAI302WaypointUploader(std::string _path, CAI302Device &_device) noexcept
    :path(std::move(_path)), device(_device) {}

  void Run(OperationEnvironment &env) override;
};

/** The button rows of the dialog "CAI 302". */
class ManageCAI302Widget final : public RowFormWidget {
  CAI302Device &device;

public:
  ManageCAI302Widget(const DialogLook &look, CAI302Device &_device) noexcept
    :RowFormWidget(look), device(_device) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

private:
  void EditUnits();
  void UploadWaypoints();
  void DeleteAllFlights();
};

/** Shows the dialog "CAI 302" until it is closed (UI thread). */
void
ShowManageCAI302Dialog(CAI302Device &device);
