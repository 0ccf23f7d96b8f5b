#pragma once

class CurlGlobal;
class OnlineService;

/**
 * Start-up: registers the SkySight overlay with the weather frame and,
 * with an HTTP client, creates and publishes the SkySight client (cache
 * "weather/skysight" in the cache directory).
 */
void
StartSkySight(CurlGlobal *curl) noexcept;

/** The shutdown's stop of the client's requests and decoding (the last
    of the online services); null without a client. */
OnlineService *
GetSkySightService() noexcept;

/** Shutdown: clears the published client and destroys it. */
void
StopSkySight() noexcept;
