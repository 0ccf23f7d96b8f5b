#pragma once

#include "FakeDeviceSettingsPort.hpp"
#include "FlightData/Profile/ProfileTestUtil.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Profile/PlaneFile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <string>
#include <vector>

/**
 * A data directory with a "planes" folder, the process-wide profile, a
 * fake device manager, and recorders of pushes and status messages.
 */
class PlaneSettingsFixture : public ProfileTest::Fixture {
protected:
  FakeDeviceSettingsPort port;
  unsigned pushed = 0;
  std::vector<std::string> messages;
  ComputerSettings settings;
  ProfileTest::fs::path planes;

  Hook<DeviceSettingsPort *()>::Scoped port_hook{
    SettingsActions::GetDeviceSettingsPort, [this] { return &port; }};
  Hook<void(const ComputerSettings &)>::Scoped push_hook{
    SettingsActions::PushComputerSettings, [this](const ComputerSettings &) { ++pushed; }};
  Hook<void(const char *, const char *)>::Scoped message_hook{
    add_status_message, [this](const char *text, const char *) { messages.emplace_back(text); }};

  /** A polar that is not the built-in default. */
  static constexpr PolarCoefficients RUNNING{0.0016, -0.08, 1.6};

  void SetUp() override {
    ProfileTest::Fixture::SetUp();
    planes = data / "planes";

    GlidePolar &polar = settings.polar.glide_polar_task;
    polar.SetIdealPolar(RUNNING);
    polar.SetReferenceMass(400);
    polar.SetDryMass(280);
    polar.SetCrewMass(90);
    polar.SetBallastCapacity(100);
    polar.SetVMax(75);
    polar.Update();
    settings.polar.degradation_factor = 1;
    settings.polar.bugs = 1;
  }

  /** A plane file in the planes folder. */
  ProfileTest::fs::path WritePlane(const char *name, const char *registration,
                                   const char *extra = "") {
    const auto path = planes / name;
    ProfileTest::WriteFile(path, std::string("Registration=\"") + registration + "\"\n"
                           "PolarInformation=\"90,-0.7,130,-0.8,180,-1.5\"\n"
                           "PolarReferenceMass=\"420\"\n"
                           "PlaneEmptyMass=\"300\"\n" + extra);
    return path;
  }

  static Plane ReadPlane(const ProfileTest::fs::path &path) {
    Plane plane{};
    PlaneFile::ReadFile(plane, path.c_str());
    return plane;
  }
};
