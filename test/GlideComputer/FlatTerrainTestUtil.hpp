#pragma once

#include "Task/Route/RouteTestUtil.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Terrain/RasterTerrain.hpp"

/** 200 m flat terrain over 7°…8° E, 46°…47° N in place of the map's raster */
struct FlatTerrain {
  FakeCodeStream stream;
  RasterTerrain terrain{
    ZipArchive(ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm")};

  FlatTerrain()
    :stream(RouteTest::SIZE, RouteTest::SIZE, 128, 128, RouteTest::Flat,
            "Zeplor 7 8 46 47") {
    TerrainTest::LoadOverview(terrain.GetMap(), stream, true);
  }
};
