#pragma once

#include "OnlineServices.hpp"

#include <memory>

class EventLoop;
class CurlGlobal;
class TrackingGlue;
class TIMGlue;
class NOTAMGlue;
struct NotamSettings;
struct TrackingServers;
struct TrackingSettings;
namespace Cares { class Channel; }

/**
 * Builds the online-service glue objects of one pass, in order: the
 * tracking glue, the Thermal Information Map glue and the NOTAM glue
 * (both only with an HTTP client); the other services add theirs to the
 * holder's free members.
 * Then applies the tracking settings.  When a constructor throws, what
 * was built is destroyed and the exception propagates.
 */
std::unique_ptr<OnlineServiceGlue>
CreateOnlineServiceGlue(EventLoop &event_loop, CurlGlobal *curl,
                        Cares::Channel &channel,
                        const TrackingSettings &settings,
                        const TrackingServers &servers,
                        const NotamSettings &notam_settings);

/** The tracking glue of this pass, or null. */
TrackingGlue *
GetTrackingGlue() noexcept;

/** The Thermal Information Map glue of this pass, or null. */
TIMGlue *
GetTIMGlue() noexcept;

/** The NOTAM glue of this pass, or null. */
NOTAMGlue *
GetNOTAMGlue() noexcept;

/**
 * Stores the live hidden Q-code list in the profile, hands the NOTAM
 * settings to the glue and rebuilds the NOTAM airspaces with it (the
 * NOTAM list calls this after the pilot hid or showed a code).
 */
void
ApplyNOTAMQCodeFilter() noexcept;

/** Where the SkyLines server is (tests point it at a local peer). */
TrackingServers &
GetTrackingServers() noexcept;
