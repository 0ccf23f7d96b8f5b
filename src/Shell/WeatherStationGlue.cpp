#include "WeatherStationGlue.hpp"
#include "MainWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Weather/NOAA/NOAAStore.hpp"

#include <memory>

static std::unique_ptr<NOAAStore> weather_stations;

void
CreateWeatherStations()
{
  weather_stations = std::make_unique<NOAAStore>();
  weather_stations->LoadFromProfile();
  SetNOAAStore(weather_stations.get());
}

void
DeleteWeatherStations() noexcept
{
  if (auto *main = GetMainWindow())
    if (auto *map = main->GetMap())
      map->SetNOAAStore(nullptr);
  SetNOAAStore(nullptr);
  weather_stations.reset();
}
