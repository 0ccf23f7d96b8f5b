#pragma once

/** Start-up: the METAR/TAF station list, filled from "WeatherStations". */
void
CreateWeatherStations();

/** Shutdown: the map lets go of the list, which is deleted. */
void
DeleteWeatherStations() noexcept;
